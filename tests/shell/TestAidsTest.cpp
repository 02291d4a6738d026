/*
 * Covers two small components: one that overwrites the saved progress with fixed test values, and
 * one that plays a sound on each touch. The first is checked through the list of written keys and
 * the values left in memory. The second is driven by pointer events placed between the input's
 * begin_frame and the world's step, with the source's play count as the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "shell/TestStart.h"
#include "shell/TupL.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The stored form of the head list with the first head open and the others locked.
constexpr const char* kFirstHeadOnly = "1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0";

TEST(TestStart, OverwritesTheProgressWithTheTestValuesInOrder) {
  GameWorld game;
  // The seeded values differ from the test values, so a skipped write would show. Two of the level
  // keys are left absent and must be written all the same.
  game.store.set_int("coin", 12345);
  game.store.set_int("starlvl", 5);
  game.store.set_int("best", 300);
  game.store.set_string("head_status", "1;1;1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1");
  game.store.set_string("vibr", "off");
  // Forgets the writes made by the seeding, so the list below holds only the component's own, in
  // their order.
  game.written_keys.clear();

  game.world.create_object("test").add<TestStart>();
  game.world.step();

  EXPECT_EQ(game.written_keys, (std::vector<std::string>{"starlvl", "snowlvl", "bomblvl", "best",
                                                         "coin", "head_status"}));
  EXPECT_EQ(game.memory.get_int("coin"), 750);
  EXPECT_EQ(game.memory.get_int("starlvl"), 1);
  EXPECT_EQ(game.memory.get_int("snowlvl"), 1);
  EXPECT_EQ(game.memory.get_int("bomblvl"), 1);
  EXPECT_EQ(game.memory.get_int("best"), 0);
  EXPECT_EQ(game.memory.get_string("head_status"), kFirstHeadOnly);
  EXPECT_EQ(game.memory.get_string("vibr"), "off") << "other settings stay";

  game.written_keys.clear();
  game.run(30);
  EXPECT_TRUE(game.written_keys.empty()) << "it writes once, when it starts";
}

// The tap sound on its own object, and a finger on the screen.
class TapSound : public ::testing::Test {
 protected:
  TapSound() {
    engine::Object& o = game.world.create_object("tap");
    source = &o.add<engine::AudioSource>();
    source->clip = "sounds/press.wav";
    o.add<TupL>();
    // Gets the component's start over with before the first touch arrives.
    game.world.step();
  }

  // Runs one frame, with at most one pointer event. The event comes after begin_frame and before
  // the step, so it belongs to the frame being stepped; without an action the finger stays as it
  // was.
  void frame(void (engine::Input::*action)(engine::Vec2) = nullptr, engine::Vec2 at = {}) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    if (action)
      (input.*action)(at);
    game.world.step();
  }

  GameWorld game;
  engine::AudioSource* source = nullptr;
};

TEST_F(TapSound, PlaysOncePerTouchAnywhereOnTheScreen) {
  frame(&engine::Input::pointer_down, {10, 10});
  EXPECT_EQ(source->plays(), 1);
  frame(&engine::Input::pointer_move, {300, 500});
  frame();
  frame(&engine::Input::pointer_up, {300, 500});
  EXPECT_EQ(source->plays(), 1) << "holding, moving and lifting play nothing";
  // A second touch near the opposite corner shows that the place does not matter and that lifting
  // made the sound ready again.
  frame(&engine::Input::pointer_down, {530, 950});
  EXPECT_EQ(source->plays(), 2);
}

TEST_F(TapSound, ATapWithinOneFramePlaysOnce) {
  engine::Input& input = game.world.input();
  // Press and release fall in the same frame, so by the step the finger is already up. Looking
  // only at whether it is held would miss this tap.
  input.begin_frame();
  input.pointer_down({100, 100});
  input.pointer_up({100, 100});
  game.world.step();
  EXPECT_EQ(source->plays(), 1);
}

TEST(TapSoundAlone, WithoutAnAudioSourceATapIsHarmless) {
  GameWorld game;
  game.world.create_object("tap").add<TupL>();
  game.world.step();
  game.world.input().begin_frame();
  game.world.input().pointer_down({100, 100});
  game.world.step();
  // Passes by getting here: the step with the touch must not fail for want of a source.
  SUCCEED();
}

}  // namespace
}  // namespace po
