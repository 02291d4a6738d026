#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/GameControll.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TikvaScr.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The real scenes with silent audio: what the music does is told by the Audio service's track
// and by the `music` events, the same with or without a sound device.
class Music : public ::testing::Test {
 protected:
  Music() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.services().provide(audio);
    world.set_event_log(&log);
    scenes::register_scenes(world);
  }

  void load(int scene) {
    world.load_scene(scene);
    world.step();
  }

  // The `music` events since the last call, as "track on" / "track off".
  std::vector<std::string> music_events() {
    std::vector<std::string> found;
    std::istringstream lines(out.str().substr(read_));
    read_ = out.str().size();
    std::string line;
    while (std::getline(lines, line)) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "music")
        found.push_back(e["track"].get<std::string>() +
                        (e["playing"].get<bool>() ? " on" : " off"));
    }
    return found;
  }

  // A tap on the round button, down in one frame and up in the next.
  void press_round_button() {
    const auto centre = engine::UiSystem::centre_of(world, "ButRot");
    ASSERT_TRUE(centre);
    world.input().begin_frame();
    world.input().pointer_down(*centre);
    world.step();
    world.input().begin_frame();
    world.input().pointer_up(*centre);
    world.step();
  }

  // A tombstone falling fast onto the head: the run ends within a few frames.
  void kill_the_head() {
    if (auto* spawner = world.find_first<GameControll>())
      spawner->object().set_active(false);
    auto* sphere = world.find_first<SphereScr>();
    engine::Object& o = world.instantiate(scenes::enemy_templates()[4]);
    o.set_parent(world.find("BlockMain"), /*keep_world=*/true);
    o.set_world_position(sphere->tikva->world_position() + engine::Vec2{0, 0.45f});
    o.get<engine::RigidBody>()->set_velocity({0, -9});
    for (int i = 0; i < 10 && !sphere->detect; ++i) world.step();
    ASSERT_TRUE(sphere->detect) << "the tombstone missed the head";
  }

  std::ostringstream out;
  engine::EventLog log{out};
  engine::Audio audio{engine::Audio::Def{.open_device = false}};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;

 private:
  std::size_t read_ = 0;
};

TEST_F(Music, TheMenuMusicGoesOnAcrossTheMenusWithoutRestartingAndStopsWhenARunStarts) {
  load(scenes::kStartScene);
  EXPECT_EQ(music_events(), std::vector<std::string>{"menu on"});
  EXPECT_EQ(audio.music(), "music/menu.ogg");

  for (const int scene : {scenes::kHeadsScene, scenes::kShopScene, scenes::kStartScene,
                          scenes::kShopScene, scenes::kStartScene}) {
    load(scene);
    EXPECT_EQ(music_events(), std::vector<std::string>{}) << "scene " << scene;
    EXPECT_EQ(audio.music(), "music/menu.ogg") << "scene " << scene;
    EXPECT_EQ(world.find_all_with_tag(name_of(TagsEnum::MenuMusic)).size(), 1u);
  }
  const auto* menu = world.find_with_tag(name_of(TagsEnum::MenuMusic))->get<engine::AudioSource>();
  EXPECT_EQ(menu->plays(), 1) << "a menu load started the music again";

  load(scenes::kPlayScene);
  EXPECT_EQ(music_events(), (std::vector<std::string>{"menu off", "play on"}));
  EXPECT_EQ(audio.music(), "music/play.ogg");
}

TEST_F(Music, ThePlayThemeLoopsThroughTheRunStopsAtTheDeathAndTheMenuMusicComesBack) {
  load(scenes::kStartScene);
  load(scenes::kPlayScene);
  music_events();
  // Longer than the theme itself (37.5 s): a loop goes round and is never reported as ended.
  world.find_first<GameControll>()->object().set_active(false);
  game.run(60 * 45);
  EXPECT_EQ(music_events(), std::vector<std::string>{});
  EXPECT_EQ(audio.music(), "music/play.ogg");

  kill_the_head();
  world.step();
  EXPECT_EQ(music_events(), std::vector<std::string>{"play off"});
  EXPECT_EQ(audio.music(), "");

  // The round button, pressed after the death, leads to the results (no continue is offered
  // without an advertisement), where the menu waltz starts again from its beginning.
  press_round_button();
  EXPECT_EQ(music_events(), std::vector<std::string>{"menu on"});
  EXPECT_EQ(audio.music(), "music/menu.ogg");
}

TEST_F(Music, LeavingARunMidwayEndsItsThemeAndTheMenuTakesOver) {
  load(scenes::kStartScene);
  load(scenes::kPlayScene);
  music_events();
  load(scenes::kStartScene);
  EXPECT_EQ(music_events(), (std::vector<std::string>{"play off", "menu on"}));
  EXPECT_EQ(audio.music(), "music/menu.ogg");
}

TEST_F(Music, ARunStartedAgainFromTheResultsPlaysItsThemeFromTheIntro) {
  load(scenes::kStartScene);
  load(scenes::kPlayScene);
  kill_the_head();
  press_round_button();
  music_events();
  load(scenes::kPlayScene);
  EXPECT_EQ(music_events(), (std::vector<std::string>{"menu off", "play on"}));
}

}  // namespace
}  // namespace po
