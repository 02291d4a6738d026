#include "scenes/FallingOutlines.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/GameControll.h"
#include "gameplay/HazardMotion.h"
#include "gameplay/LampRandom.h"
#include "gameplay/ViliScr.h"
#include "scenes/Scenes.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

void collect_colliders(const engine::Object& o, std::vector<const engine::Collider*>& out) {
  for (const engine::Collider* c : o.get_all<engine::Collider>()) out.push_back(c);
  for (const engine::Object* child : o.children()) collect_colliders(*child, out);
}

// How many outlines of the copy's colliders, as they stand now, were not made yet.
int missing_outlines(engine::Physics& physics, const engine::Object& copy) {
  std::vector<const engine::Collider*> colliders;
  collect_colliders(copy, colliders);
  int missing = 0;
  for (const engine::Collider* c : colliders) missing += physics.prepare_outlines(*c);
  return missing;
}

class FallingOutlines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  FallingOutlines() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    world.step();
    world.load_scene(scenes::kPlayScene);
    world.step();
  }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
};

// Every kind the spawner drops, made as it makes them, finds the outlines of every piece (the
// bow's arrow too) made when the play scene loaded, at the size its template builds and at each
// size of its pulse: neither a kind's first copy nor its first pulse builds one in a frame.
TEST_F(FallingOutlines, EveryKindFindsItsOutlinesMadeAtEverySizeItTakes) {
  auto* spawner = world.find_first<GameControll>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->enemys.size(), 13u);
  int pulsing = 0;
  for (const engine::Template& make : spawner->enemys) {
    engine::Object& copy = world.instantiate(make);
    SCOPED_TRACE(copy.name());
    copy.set_parent(spawner->blockMain, /*keep_world=*/true);
    EXPECT_EQ(missing_outlines(physics, copy), 0) << "as built";
    const bool lantern = copy.get<LampRandom>() != nullptr;
    if (lantern || copy.get<ViliScr>()) {
      ++pulsing;
      const SizePulse pulse = lantern ? LampRandom::kPulse : ViliScr::kPulse;
      for (const float size : {pulse.a, pulse.b, pulse.full}) {
        set_size(copy, size);
        EXPECT_EQ(missing_outlines(physics, copy), 0) << size;
      }
      // A size it never takes was not made: the zeros above were found, not skipped.
      set_size(copy, 0.25f);
      EXPECT_GT(missing_outlines(physics, copy), 0);
    }
    world.destroy(copy);
  }
  EXPECT_EQ(pulsing, 2);
  world.step();
}

}  // namespace
}  // namespace po
