// Where a run ends, the history gets its row: the real play scene, a hazard dropped onto the
// head, and the end-of-run button or the continue's refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/ButRot.h"
#include "gameplay/GameControll.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "platform/RunHistory.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/AddMoney.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kTombstone = 4;
constexpr int kBow = 11;

std::chrono::system_clock::time_point halloween_night() {
  return std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + std::chrono::hours{20};
}

class RunHistoryHook : public ::testing::Test {
 protected:
  RunHistoryHook() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.services().provide(history);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    world.step();
    ads = GetAdds::Get(world);
    game.store.set_int(name_of(TagsPrefs::coin), 100);
    game.store.set_int(name_of(TagsPrefs::head), 5);
  }

  // Loads the play scene with its spawner stopped, the timer at `seconds` as the continue
  // leaves it.
  void play(int seconds = 0) {
    ads->time = seconds;
    world.load_scene(scenes::kPlayScene);
    world.step();
    world.find_first<GameControll>()->object().set_active(false);
  }

  // Drops a hazard onto the head and waits for the freeze.
  void die_by(int template_index) {
    auto* sphere = world.find_first<SphereScr>();
    engine::Object& o =
        world.instantiate(scenes::enemy_templates()[static_cast<std::size_t>(template_index)]);
    o.set_parent(world.find("BlockMain"), /*keep_world=*/true);
    o.set_world_position(sphere->tikva->world_position() + engine::Vec2{0, 0.45f});
    o.get<engine::RigidBody>()->set_velocity({0, -9});
    for (int i = 0; i < 40; ++i) world.step();
    ASSERT_TRUE(sphere->detect);
  }

  void pay(int coins) { world.find_first<AddMoney>()->Add(coins); }

  void press(const char* name) { test::press(world, name); }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  // No folder to write in: the launch keeps its runs in memory.
  RunHistory history{"/nonexistent/po-history-test/history.sqlite3", game.log, halloween_night};
  engine::World& world = game.world;
  GoogleAdsInitialize* ads = nullptr;
};

TEST_F(RunHistoryHook, ARunThatEndsIsKeptWithItsKillerCoinsHeadAndWave) {
  play();
  world.find_first<TimerScr>()->seconds = 27;
  ads->lastWawe = 5;  // the lanterns: the second wave
  pay(13);
  pay(4);
  die_by(kTombstone);
  EXPECT_THAT(history.runs(), IsEmpty()) << "a death alone ends nothing yet";
  press("ButRot");
  ASSERT_EQ(world.current_scene(), scenes::kResultScene);
  EXPECT_THAT(history.runs(),
              ElementsAre(RunRecord{"2026-10-31T20:00:00Z", 27, 2, "Tombstone", 17, 5, false}));
  EXPECT_FALSE(history.balance_at_run_start) << "no run is under way after the results";
}

TEST_F(RunHistoryHook, AContinuedRunIsOneRowWithTheCoinsOfBothParts) {
  play();
  pay(20);
  die_by(kTombstone);
  // The continue advertisement was watched: the play scene loads again at the wave band's start.
  play(40);
  pay(7);
  ads->lastWawe = 6;
  world.find_first<TimerScr>()->seconds = 52;
  die_by(kBow);
  press("ButRot");
  ASSERT_EQ(world.current_scene(), scenes::kResultScene);
  ASSERT_EQ(history.runs().size(), 1u);
  const RunRecord& run = history.runs()[0];
  EXPECT_EQ(run.seconds, 52);
  EXPECT_EQ(run.wave, 3);
  EXPECT_EQ(run.hazard, "Bow");
  EXPECT_EQ(run.coins, 27);
  EXPECT_TRUE(run.continued);

  // The next run starts afresh: its coins are its own, and it was not continued.
  press("Restart");
  world.step();  // the new scene starts
  world.find_first<GameControll>()->object().set_active(false);
  pay(3);
  die_by(kTombstone);
  press("ButRot");
  ASSERT_EQ(history.runs().size(), 2u);
  EXPECT_EQ(history.runs()[1].coins, 3);
  EXPECT_FALSE(history.runs()[1].continued);
}

// Lasting 40 s wins a head, which becomes the stored choice at once; the run goes on in the
// head it began with, and that is the head its row names. A continue reloads the play scene in
// the won head: the row then names the head the run ended in.
TEST_F(RunHistoryHook, ARunThatWinsAHeadIsKeptWithTheHeadOnScreenNotTheOneItWon) {
  constexpr int kFirstTimeHead = 9;
  play();
  world.find_first<TimerScr>()->seconds = 39;
  for (int i = 0; i < 70; ++i) world.step();
  ASSERT_EQ(game.store.get_int(name_of(TagsPrefs::head)), kFirstTimeHead)
      << "the head won at 40 s is the stored choice";
  die_by(kTombstone);
  press("ButRot");
  ASSERT_EQ(world.current_scene(), scenes::kResultScene);
  ASSERT_EQ(history.runs().size(), 1u);
  EXPECT_EQ(history.runs()[0].head, 5);

  // Continued past a win (80 s this time), the run goes on in the won head.
  constexpr int kSecondTimeHead = 18;
  game.store.set_int(name_of(TagsPrefs::head), 5);
  play();
  world.find_first<TimerScr>()->seconds = 79;
  for (int i = 0; i < 70; ++i) world.step();
  die_by(kTombstone);
  play(60);
  die_by(kTombstone);
  press("ButRot");
  ASSERT_EQ(history.runs().size(), 2u);
  EXPECT_TRUE(history.runs()[1].continued);
  EXPECT_EQ(history.runs()[1].head, kSecondTimeHead);
}

}  // namespace
}  // namespace po
