/*
 * Checks the effects and pickups built from the scene templates, partly in bare worlds and partly
 * in the real play scene. Bursts are stepped through their life by counting live particles, and a
 * reused blast is compared with a new one through an exact text of its state. The play scene tests
 * look at what the head's script was wired with and let it touch a coin. The ice wall test is pure
 * geometry and never steps its world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/IceWall.h"
#include "gameplay/SphereScr.h"
#include "platform/SettingsFile.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "state/AddMoney.h"
#include "state/PhysicsLayer.h"
#include "tests/scenes/ColliderGeometry.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// Gathers depth first: the object's own systems, then those of each child in turn. The pointers
// belong to the objects and last only as long as they do.
std::vector<const engine::ParticleSystem*> particle_systems(const engine::Object& o) {
  std::vector<const engine::ParticleSystem*> out;
  for (auto* p : o.get_all<engine::ParticleSystem>()) out.push_back(p);
  for (const engine::Object* c : o.children()) {
    const auto more = particle_systems(*c);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::size_t live_particles(const engine::Object& o) {
  std::size_t n = 0;
  for (const auto* p : particle_systems(o)) n += p->particles().size();
  return n;
}

// The play scene as the game builds it, after its first frame.
struct PlayScene {
  PlayScene() {
    world().add_system(ui);
    world().add_system(physics);
    world().services().provide(physics);
    world().set_event_log(&events);
    scenes::register_scenes(world());
    world().load_scene(scenes::kStartScene);
    world().step();
    world().load_scene(scenes::kPlayScene);
    world().step();
    sphere = world().find_first<SphereScr>();
  }
  // The scene's objects go first, while both systems are still attached; only then are the systems
  // taken off.
  ~PlayScene() {
    world().clear();
    world().remove_system(physics);
    world().remove_system(ui);
  }
  engine::World& world() { return game.world; }

  // Must stay above events, which is built on this stream and writes to it.
  std::ostringstream log;
  engine::EventLog events{log};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  // Owned by the world and found only after the play scene's first frame; the tests that use it
  // rely on it not being null.
  SphereScr* sphere = nullptr;
};

TEST(PowerUpLooks, EveryBurstShowsAtOnceAndIsGoneBeforeTheGameRemovesIt) {
  const std::pair<const char*, engine::Template> bursts[] = {
      {"coin", scenes::coin_burst_template()},
      {"explosion", scenes::explosion_template()},
      {"star", scenes::star_burst_template()},
      {"snowflake", scenes::snow_burst_template()},
  };
  for (const auto& [name, recipe] : bursts) {
    SCOPED_TRACE(name);
    // A new world for each burst, so its clock starts from zero and the 1.5 s below is the burst's
    // own age.
    engine::World world;
    engine::Object& burst = world.instantiate(recipe);
    ASSERT_NE(burst.get<engine::ParticleSystem>(), nullptr);
    for (const auto* p : particle_systems(burst)) {
      // A looping system would keep emitting and never run empty.
      EXPECT_FALSE(p->def.looping);
      EXPECT_GE(p->sorting_layer, scenes::kFront) << "over what falls and the head";
    }
    // A single step must already give more than ten particles, counted over the burst and its
    // children.
    world.step();
    EXPECT_GT(live_particles(burst), 10u);
    // The game removes an effect 1.5 s after making it.
    while (world.time() < 1.5 - 1e-6) world.step();
    EXPECT_EQ(live_particles(burst), 0u);
  }
}

// Everything a blast's systems are set to and hold, exactly (floats by their bits), for telling a
// kept blast from a new one.
std::string state_of(const engine::Object& blast) {
  std::ostringstream out;
  // Printed as decimals, two nearly equal floats could give the same text. The bits tell them
  // apart: 1.0f goes out as 1065353216.
  auto put = [&out](float f) { out << std::bit_cast<std::uint32_t>(f) << ' '; };
  auto put_color = [&out](engine::Color c) {
    // Widened to int so that a channel prints as a number and not as a character.
    out << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a} << ' ';
  };
  out << blast.name() << '|' << blast.tag() << '|' << blast.layer() << '|' << blast.active_self()
      << '|' << (blast.parent() != nullptr) << '|' << blast.children().size() << '|';
  for (float f : {blast.local_position().x, blast.local_position().y, blast.local_rotation(),
                  blast.local_scale().x, blast.local_scale().y})
    put(f);
  for (const auto& b : blast.behaviours()) {
    const auto* p = dynamic_cast<const engine::ParticleSystem*>(b.get());
    // Anything but a particle system fails the test, since its state would be missing from the
    // text and a difference in it would go unseen.
    if (!p) {
      ADD_FAILURE() << "a blast is made of particle systems";
      continue;
    }
    const engine::ParticleSystem::Def& d = p->def;
    out << "\n"
        << p->sorting_layer << ' ' << p->order << ' ' << p->visible << ' ' << p->playing() << ' '
        << p->started() << ' ' << p->particles().size() << ' ';
    for (float f : {d.rate, d.lifetime_min, d.lifetime_max, d.speed_min, d.speed_max, d.direction,
                    d.spread, d.emit_radius, d.emit_box.x, d.emit_box.y, d.gravity.x, d.gravity.y,
                    d.start_size, d.end_size, d.duration})
      put(f);
    put_color(d.start_color);
    put_color(d.end_color);
    out << d.burst << ' ' << d.sprite << ' ' << d.max_particles << ' ' << d.world_space << d.looping
        << d.play_on_start << d.additive;
    for (const auto& particle : p->particles()) {
      out << "\n  ";
      for (float f : {particle.position.x, particle.position.y, particle.velocity.x,
                      particle.velocity.y, particle.age, particle.lifetime})
        put(f);
    }
  }
  return out.str();
}

TEST(PowerUpLooks, AKeptBlastComesBackAsANewOneAndBurstsTheSame) {
  // Two worlds: one keeps its blasts as the play scene does and has had one come and go, the
  // other makes its first. Reduced flashing is switched on in both after that first blast.
  GameWorld kept_game;
  GameWorld new_game;
  engine::World& kept = kept_game.world;
  engine::World& fresh = new_game.world;
  // Only this world keeps its blasts; the other one always builds from the recipe.
  scenes::keep_explosions(kept);
  engine::Object& first = kept.instantiate(scenes::explosion_template());
  // Moved and turned on purpose: the comparison below includes position and rotation, so a
  // returning blast that kept either would show up.
  first.set_world_position({1, 2});
  first.set_local_rotation(40);
  kept.destroy(first, 1.5);
  // Enough steps to outlast the 1.5 s delay: at 60 a second, 95 steps are about 1.58 s.
  for (int i = 0; i < 95; ++i) kept.step();
  SettingsFile kept_settings({}, kept_game.log);
  SettingsFile new_settings({}, new_game.log);
  for (auto [world, settings] :
       {std::pair{&kept, &kept_settings}, std::pair{&fresh, &new_settings}}) {
    settings->change({.reduced_flashing = true});
    world->services().provide(*settings);
  }

  engine::Object& again = kept.instantiate(scenes::explosion_template());
  ASSERT_EQ(&again, &first) << "the blast that went comes back";
  engine::Object& made = fresh.instantiate(scenes::explosion_template());
  // Compared before either is moved or stepped, so this covers the settings and the resting state
  // alone.
  EXPECT_EQ(state_of(again), state_of(made));
  // Equal texts would also come from two blasts that both ignored the setting, so the dimming is
  // checked by itself.
  EXPECT_LT(static_cast<const engine::ParticleSystem&>(*again.behaviours()[0]).def.start_color.a,
            255)
      << "the flash follows the setting of now, not of the blast it was";

  // From the same cosmetic draws, at the same place, the same particles.
  for (engine::World* world : {&kept, &fresh}) world->cosmetic_random().reseed(99);
  again.set_world_position({-1, 3});
  made.set_world_position({-1, 3});
  // Both worlds take the same number of steps, so the particles' ages can match to the bit.
  for (int i = 0; i < 3; ++i) {
    kept.step();
    fresh.step();
  }
  // Guards the comparison after it, which two empty blasts would pass.
  EXPECT_GT(live_particles(again), 10u);
  EXPECT_EQ(state_of(again), state_of(made));
}

TEST(PowerUpLooks, ThePlaySceneWiresEveryPickupsLooksSoundsAndWallet) {
  PlayScene scene;
  SphereScr& sphere = *scene.sphere;
  // A template converts to false when no recipe was set; using the head's pickup effects depends
  // on these five being there.
  for (const engine::Template* t : {&sphere.coinBom, &sphere.bombEffect, &sphere.starEffect,
                                    &sphere.snowexplo, &sphere.icewall}) {
    EXPECT_TRUE(static_cast<bool>(*t));
  }
  for (const std::string* clip : {&sphere.explou, &sphere.starSou, &sphere.smowSou}) {
    EXPECT_TRUE(std::filesystem::exists(std::string(PO_SOURCE_DIR) + "/assets/" + *clip)) << *clip;
  }
  EXPECT_NE(sphere.addMoney, nullptr);

  // The head has been cut into its pieces by now; the glow is still its first child.
  ASSERT_NE(sphere.tikva, nullptr);
  // More than one child means the pieces sit beside the glow, so the front of the list is a real
  // test of the order.
  ASSERT_GT(sphere.tikva->children().size(), 1u);
  engine::Object& glow = *sphere.tikva->children().front();
  EXPECT_EQ(glow.name(), "StarGlow");
  EXPECT_NE(glow.get<engine::ParticleSystem>(), nullptr);
  EXPECT_FALSE(glow.active_self());

  // The scene keeps its blasts: one that goes comes back as the next.
  engine::Object& blast = scene.world().instantiate(sphere.bombEffect);
  // Destroyed without a delay, then stepped once so that the removal is carried out before the
  // next blast is asked for.
  scene.world().destroy(blast);
  scene.world().step();
  // Compares addresses: the very same object has to come back, not an equal one.
  EXPECT_EQ(&scene.world().instantiate(sphere.bombEffect), &blast);

  engine::Object& wall = scene.world().instantiate(sphere.icewall);
  EXPECT_NE(wall.get<engine::ParticleSystem>(), nullptr) << "the frost the snowflake thins";
  ASSERT_NE(wall.get<IceWall>(), nullptr);
  EXPECT_TRUE(static_cast<bool>(wall.get<IceWall>()->shatter));
}

TEST(PowerUpLooks, NothingRestingOnTheIceWallReachesTheHead) {
  // The head's highest point on its circle, and where a held hazard's centre rests.
  const float head_top = -1.25f + scenes::kOrbitRadius + 0.34f;
  engine::World world;
  engine::Object& wall = world.instantiate(scenes::ice_wall_template());
  // The height at which a held hazard's centre stays, measured up from the wall's own position.
  const float line = wall.world_position().y + wall.get<IceWall>()->rest_height;
  const auto templates = scenes::enemy_templates();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    engine::Object& o = world.instantiate(templates[i]);
    SCOPED_TRACE(o.name());
    // Pulsing kinds grow to their full scale; any kind may turn any way while it rests.
    if (o.local_scale().x < 0.3f)
      o.set_local_scale({0.3f, 0.3f});
    // The farthest outline point from the centre. Turning about the centre cannot carry a point
    // beyond this radius, so one measurement covers every angle.
    float reach = 0;
    for (const auto& outline : test::world_outlines(o)) {
      for (const engine::Vec2 p : outline)
        reach = std::max(reach, (p - o.world_position()).length());
    }
    // The lowest point a turned hazard can reach must clear the head by more than 0.2. With a
    // reach of 0.5, the line has to lie over 0.7 above the head's top.
    EXPECT_GT(line - reach, head_top + 0.2f);
  }
}

TEST(PowerUpLooks, ACoinTheHeadTouchesInTheRealScenePaysIntoTheWallet) {
  PlayScene scene;
  ASSERT_NE(scene.sphere, nullptr);
  // The payment is judged by the difference, so the wallet may start with any balance.
  const int before = scene.sphere->addMoney->balance();
  engine::Object& coin =
      scene.world().instantiate(scenes::enemy_templates()[0], scene.world().find("BlockMain"));
  coin.set_layer(kFallingLayer);
  coin.set_world_position(scene.sphere->tikva->world_position());
  // Without gravity the coin does not fall away from the head's centre during the two steps.
  coin.get<engine::RigidBody>()->gravity_scale = 0;
  scene.world().step();
  scene.world().step();
  const int paid = scene.sphere->addMoney->balance() - before;
  // Any payment from 10 to 18 passes. A coin paid twice would give at least 20 and fail the upper
  // bound.
  EXPECT_GE(paid, 10);
  EXPECT_LE(paid, 18);
  EXPECT_NE(scene.log.str().find(R"("event":"pickup","template":"Coin")"), std::string::npos);
  // The coin must be gone as well as paid for, or it could be touched again.
  EXPECT_EQ(scene.world().find("Coin"), nullptr);
}

}  // namespace
}  // namespace po
