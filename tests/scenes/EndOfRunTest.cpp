#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/ButRot.h"
#include "gameplay/CreateLine.h"
#include "gameplay/EndOfRunLook.h"
#include "gameplay/GameControll.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using engine::Vec2;

// What the player sees of the play area, in world units: the screen from its top down to the
// top of the round button (at 797 of 960 logical pixels).
constexpr float kViewLeft = -2.8125f;
constexpr float kViewRight = 2.8125f;
constexpr float kViewTop = 5;
constexpr float kViewBottom = 5 - 797.0f / 96;
// A hair for float rounding at the edge.
constexpr float kSlack = 1e-3f;
constexpr int kFreezeFrames = 18;  // 0.3 s

// The real play scene, its spawner stopped, so that a test drops exactly what it wants.
class PlayDeath : public ::testing::Test {
 protected:
  PlayDeath() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    world.step();
    world.load_scene(scenes::kPlayScene);
    world.step();
    sphere = world.find_first<SphereScr>();
    rotor = world.find_first<RotatorCsr>();
    but_rot = world.find_first<ButRot>();
    block_main = world.find("BlockMain");
    world.find_first<GameControll>()->object().set_active(false);
  }

  // Turns the head to `degrees` about the pivot (0: straight below it, counter-clockwise).
  void head_at(float degrees) { rotor->object().set_local_rotation(degrees); }

  // A copy of hazard template `index` falling fast onto the head from `offset`, as one that
  // fell the whole screen does.
  engine::Object& drop(int index, Vec2 offset, Vec2 velocity) {
    engine::Object& o =
        world.instantiate(scenes::enemy_templates()[static_cast<std::size_t>(index)]);
    o.set_parent(block_main, /*keep_world=*/true);
    o.set_world_position(sphere->tikva->world_position() + offset);
    o.get<engine::RigidBody>()->set_velocity(velocity);
    return o;
  }

  void press(const char* name) {
    auto centre = engine::UiSystem::centre_of(world, name);
    ASSERT_TRUE(centre) << name;
    world.input().begin_frame();
    world.input().pointer_down(*centre);
    world.step();
    world.input().begin_frame();
    world.input().pointer_up(*centre);
    world.step();
  }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  SphereScr* sphere = nullptr;
  RotatorCsr* rotor = nullptr;
  ButRot* but_rot = nullptr;
  engine::Object* block_main = nullptr;
};

// The corners of an object's picture in the world, however it is turned.
std::vector<Vec2> picture_corners(const engine::Object& o) {
  const Vec2 half = o.get<engine::SpriteRenderer>()->size * 0.5f;
  return {o.local_to_world({-half.x, -half.y}), o.local_to_world({half.x, -half.y}),
          o.local_to_world({half.x, half.y}), o.local_to_world({-half.x, half.y})};
}

struct KillerCase {
  const char* name;
  int template_index;
  float head_degrees;  // where on its circle the head is hit
  Vec2 from;           // where the hazard comes from, relative to the head
  Vec2 velocity;
  friend void PrintTo(const KillerCase& c, std::ostream* out) { *out << c.name; }
};

class KillerInView : public PlayDeath, public ::testing::WithParamInterface<KillerCase> {};

TEST_P(KillerInView, TheHazardThatHitStaysWhollyInViewAndFreezesThere) {
  const KillerCase& c = GetParam();
  head_at(c.head_degrees);
  world.step();
  engine::Object& killer = drop(c.template_index, c.from, c.velocity);
  const std::string name = killer.name();
  int frames = 0;
  while (!sphere->detect && frames < 10) {
    world.step();
    ++frames;
  }
  ASSERT_TRUE(sphere->detect) << name << " never hit the head";
  float turned = 0;
  const float at_hit = killer.world_rotation();
  for (int i = 0; i <= kFreezeFrames + 30; ++i) {
    for (const Vec2 p : picture_corners(killer)) {
      ASSERT_GE(p.x, kViewLeft - kSlack) << name << " frame " << i;
      ASSERT_LE(p.x, kViewRight + kSlack) << name << " frame " << i;
      ASSERT_GE(p.y, kViewBottom - kSlack) << name << " frame " << i;
      ASSERT_LE(p.y, kViewTop + kSlack) << name << " frame " << i;
    }
    turned = std::max(turned, std::abs(killer.world_rotation() - at_hit));
    world.step();
  }
  EXPECT_EQ(killer.get<engine::RigidBody>()->type, engine::BodyType::Static) << name;
  EXPECT_GT(turned, 20.0f) << name << " should tumble from the blow";
}

// Each hazard, hit at the bottom of the circle, at its far left and far right, falling fast
// (as one does after falling the whole screen) or sweeping in sideways.
INSTANTIATE_TEST_SUITE_P(
    Hazards, KillerInView,
    ::testing::Values(KillerCase{"Tombstone", 4, 0, {0, 0.45f}, {0, -9}},
                      KillerCase{"Lantern", 5, 0, {0, 0.5f}, {0, -9}},
                      KillerCase{"Skull", 6, 0, {0, 0.45f}, {0, -9}},
                      KillerCase{"Broom", 7, 0, {0, 0.7f}, {0, -9}},
                      KillerCase{"Cauldron", 8, 0, {0, 0.5f}, {0, -9}},
                      KillerCase{"Pitchfork", 9, 0, {0, 0.8f}, {0, -9}},
                      KillerCase{"Sword", 10, 0, {0, 0.8f}, {0, -9}},
                      KillerCase{"Bow", 11, 0, {0, 0.4f}, {0, -9}},
                      KillerCase{"Staff", 12, 0, {0, 0.7f}, {0, -9}},
                      // the head at its far left, the sword swept out towards the left edge
                      KillerCase{"SwordAtTheLeft", 10, -90, {-0.15f, 0.6f}, {-6, -6}},
                      // the head at its far right, the pitchfork swept out to the right
                      KillerCase{"PitchforkAtTheRight", 9, 90, {0.15f, 0.7f}, {6, -6}},
                      // the head at its top, a broom falling onto it
                      KillerCase{"BroomAtTheTop", 7, 180, {0, 0.7f}, {0, -12}}),
    [](const ::testing::TestParamInfo<KillerCase>& c) { return std::string(c.param.name); });

TEST_F(PlayDeath, TheRoundButtonLooksLikeWhatItDoesAndBeatsOverTheFrozenScene) {
  auto* image = but_rot->object().get<engine::UiImage>();
  auto* look = but_rot->object().get<EndOfRunLook>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(image->sprite, "sprites/button_round.svg");
  EXPECT_EQ(world.find("ButRotCaption"), nullptr) << "no caption while the head lives";

  drop(4, {0, 0.45f}, {0, -3});
  world.step();
  ASSERT_TRUE(sphere->detect);
  EXPECT_TRUE(look->shown()) << "in the frame of the death";
  EXPECT_EQ(image->sprite, "sprites/button_go_on.svg");
  engine::Object* caption = world.find("ButRotCaption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->get<engine::UiText>()->text, "Tap to go on");

  // Long after the freeze the button still swells and settles: its size keeps changing.
  for (int i = 0; i < 60; ++i) world.step();
  std::vector<float> widths;
  for (int i = 0; i < 60; ++i) {
    world.step();
    widths.push_back(image->rect.width);
  }
  const auto [low, high] = std::minmax_element(widths.begin(), widths.end());
  EXPECT_NEAR(*low, 150, 0.5f);
  EXPECT_GT(*high, 160.0f);
}

TEST_F(PlayDeath, TheTrailStopsAtTheDeathAndKeepsItsPointAfterTheHeadIsGone) {
  auto* trail = world.find_first<CreateLine>();
  ASSERT_NE(trail, nullptr);
  world.input().begin_frame();
  world.input().press_key(engine::Key::Left);
  world.step();
  world.input().begin_frame();
  world.input().release_key(engine::Key::Left);
  for (int i = 0; i < 20; ++i) world.step();
  ASSERT_TRUE(trail->startMove);
  ASSERT_FALSE(trail->points.empty());

  const engine::ObjectHandle head(*sphere->tikva);
  drop(4, {0, 0.45f}, {0, -12});
  for (int i = 0; i < 10 && !sphere->detect; ++i) world.step();
  ASSERT_TRUE(sphere->detect);
  world.step();
  const std::vector<Vec2> at_death = trail->points;
  for (int i = 0; i < 120; ++i) world.step();

  EXPECT_FALSE(head) << "the head is gone";
  EXPECT_FALSE(trail->startMove);
  EXPECT_EQ(trail->points, at_death) << "nothing is recorded after the death";
  for (const std::string& line : game.log.lines())
    EXPECT_EQ(line.find("CreateLine"), std::string::npos) << line;
}

TEST_F(PlayDeath, ARestartedRunStartsWithTheSteeringLook) {
  drop(4, {0, 0.45f}, {0, -3});
  world.step();
  ASSERT_TRUE(sphere->detect);
  press("ButRot");  // no continue advertisement here: on to the after-run scene
  world.step();
  press("Restart");
  world.step();
  auto* fresh = world.find_first<ButRot>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->object().get<EndOfRunLook>()->shown());
  EXPECT_EQ(fresh->object().get<engine::UiImage>()->sprite, "sprites/button_round.svg");
  EXPECT_EQ(world.find("ButRotCaption"), nullptr);
  EXPECT_EQ(fresh->object().get<engine::UiImage>()->rect.width, 150);
}

TEST_F(PlayDeath, LeavingAContinuedRunWithTheBackKeyLetsTheNextRunStartAfresh) {
  // A continue reloads the play scene with its seconds carried over and the offer used up.
  GoogleAdsInitialize* ads = GetAdds::Get(world);
  ASSERT_NE(ads, nullptr);
  ads->time = 60;
  ads->rewardAdConSt = true;
  world.load_scene(scenes::kPlayScene);
  world.step();
  ASSERT_EQ(ads->time, 60) << "reloading the play scene keeps what the continue carried";

  world.input().press_key(engine::Key::Escape);
  world.step();
  world.input().release_key(engine::Key::Escape);
  world.step();
  ASSERT_EQ(world.current_scene(), scenes::kStartScene);
  EXPECT_EQ(ads->time, 0) << "a new run must not start 60 s in";
  EXPECT_FALSE(ads->rewardAdConSt) << "the next run gets its own continue offer";
}

}  // namespace
}  // namespace po
