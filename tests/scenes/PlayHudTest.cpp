/*
 * Checks pixel by pixel that hazards are drawn behind the score. The fixture enters the play scene
 * by way of the start scene and switches the spawner off, so the hazards come from the test alone.
 * Four pictures are then taken, with and without the score, before and after the hazards are
 * placed, and compared at the same indices.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/GameControll.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "tests/scenes/SceneCanvas.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The play scene's score over the hazards that fall behind it.
class PlayHud : public ::testing::Test {
 protected:
  // Video starts once for the suite, before any fixture builds its canvas.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  PlayHud() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    world.step();
    world.load_scene(scenes::kPlayScene);
    world.step();
    world.find_first<GameControll>()->object().set_active(false);
  }

  engine::UiText& score() { return *world.find("TimerScr")->get<engine::UiText>(); }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  test::SceneCanvas canvas;
};

TEST_F(PlayHud, HazardsFallBehindTheScore) {
  score().text = "";
  const std::vector<std::uint32_t> bare = canvas.draw(world);
  score().text = "88";
  const std::vector<std::uint32_t> scored = canvas.draw(world);

  // A cauldron, a lantern and a broom right where the score is (92 pixels from the top).
  const auto templates = scenes::enemy_templates();
  std::vector<engine::Object*> hazards;
  for (const int index : {8, 5, 7}) {
    engine::Object& o = world.instantiate(templates[static_cast<std::size_t>(index)]);
    o.set_parent(world.find("BlockMain"), /*keep_world=*/true);
    hazards.push_back(&o);
  }
  world.step();
  const engine::Vec2 at[] = {{0, 4.05f}, {-0.35f, 4.1f}, {0.4f, 4.0f}};
  for (std::size_t i = 0; i < hazards.size(); ++i) {
    // Placed and scaled after the step, because a step could move or resize them. Nothing steps
    // again before the two drawings.
    hazards[i]->set_world_position(at[i]);
    hazards[i]->set_local_scale({0.3f, 0.3f});  // the lantern at its full size
  }
  score().text = "";
  const std::vector<std::uint32_t> hazards_only = canvas.draw(world);
  score().text = "88";
  const std::vector<std::uint32_t> both = canvas.draw(world);

  // The score's own solid fill: its colour, where the score changed the picture.
  constexpr std::uint32_t kFill = 0xFFFFD66Eu;  // 255, 214, 110
  int fill = 0, over_hazard = 0, kept = 0;
  for (std::size_t i = 0; i < bare.size(); ++i) {
    // Only pixels that the score alone turned into the fill colour count; blended edge pixels have
    // other values and drop out.
    if (scored[i] != kFill || bare[i] == kFill)
      continue;
    ++fill;
    over_hazard += hazards_only[i] != bare[i];
    kept += both[i] == kFill;
  }
  // Without enough fill the last check could pass as 0 == 0.
  ASSERT_GT(fill, 500) << "the score draws";
  // Proves a real overlap: with 900 fill pixels, more than 300 must have changed under the
  // hazards. Otherwise the next check would hold whatever the drawing order.
  EXPECT_GT(over_hazard, fill / 3) << "the hazards sit behind much of the score";
  EXPECT_EQ(kept, fill) << "no hazard paints over the score";
}

}  // namespace
}  // namespace po
