#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/GameControll.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "scenes/Announcements.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "scenes/TrailKit.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The play scene with an Audio whose asset folder holds no sounds: each clip is looked for once,
// at its first play or load, and reported missing then. So a line after the scene has loaded is
// a clip the run reads from disk in the frame it first sounds in.
TEST(RunSounds, EveryClipARunPlaysIsReadAsThePlaySceneLoads) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("po-run-sounds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::vector<std::string> missing;
  engine::Audio audio{engine::Audio::Def{
      .open_device = false, .asset_root = empty.string(), .log = [&missing](std::string_view line) {
        missing.emplace_back(line);
      }}};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  world.add_system(ui);
  world.add_system(physics);
  world.services().provide(physics);
  world.services().provide(audio);
  scenes::register_scenes(world);
  world.load_scene(scenes::kPlayScene);
  world.step();
  ASSERT_FALSE(missing.empty());
  const std::size_t at_load = missing.size();

  // Every pickup taken, a circle closed, both announcements shown, a hazard broken on the star,
  // and once the star is over the head hit.
  world.find_first<GameControll>()->object().set_active(false);
  auto* sphere = world.find_first<SphereScr>();
  engine::Object* block_main = world.find("BlockMain");
  for (int pickup = 0; pickup < 4; ++pickup) {
    engine::Object& o = world.instantiate(scenes::enemy_templates()[pickup], block_main);
    sphere->Detect(o);
    world.step();
  }
  engine::Object* canvas = world.find_first<TimerScr>()->canvas;
  world.instantiate(scenes::circle_efect());
  world.instantiate(scenes::record_announcement(), canvas);
  world.instantiate(scenes::new_head_announcement(), canvas);
  world.step();
  ASSERT_TRUE(sphere->StarActive());
  sphere->Detect(world.instantiate(scenes::enemy_templates()[4], block_main));
  world.step();
  for (int frame = 0; frame < 60 * 5 && sphere->StarActive(); ++frame) world.step();
  ASSERT_FALSE(sphere->StarActive());
  sphere->Detect(world.instantiate(scenes::enemy_templates()[4], block_main));
  game.run(2);
  ASSERT_TRUE(sphere->detect);

  EXPECT_EQ(std::vector<std::string>(missing.begin() + static_cast<long>(at_load), missing.end()),
            std::vector<std::string>{});
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace po
