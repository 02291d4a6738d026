/*
 * Drives a RotatorCsr through whole world frames and checks its angle, its direction, the drift of
 * its four objects, its `turned` callbacks and its logged steer events. Tests set the rotor's
 * public fields, call steer() or press keys, then step the world and look at the result. The
 * expected numbers rest on 60 steps a second, so a rotateSpeed of 90 is 1.5 degrees a frame.
 * Direction 1 raises the angle and -1 lowers it; `stop` holds only the turning, while `block`
 * holds turning, drift and keys.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "engine/EventLog.h"
#include "engine/Input.h"
#include "gameplay/RotatorCsr.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// A play scene's rotor with its four drift objects, all starting at x = 0.
class Rotor : public ::testing::Test {
 protected:
  Rotor() {
    rotor = &game.world.create_object("rotor").add<RotatorCsr>();
    rotor->rotateSpeed = 90;
    rotor->p4 = &game.world.create_object("p4");
    rotor->p3 = &game.world.create_object("p3");
    rotor->p2 = &game.world.create_object("p2");
    rotor->p1 = &game.world.create_object("p1");
  }

  // One frame in which `keys` went down.
  void frame_with(std::initializer_list<engine::Key> keys) {
    engine::Input& input = game.world.input();
    // Must come before the presses so that they count for this frame. The release after the step
    // lets the next call with the same key register as a new press.
    input.begin_frame();
    for (auto key : keys) input.press_key(key);
    game.world.step();
    for (auto key : keys) input.release_key(key);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame_with({});
  }
  float angle() const { return rotor->object().local_rotation(); }

  GameWorld game;
  RotatorCsr* rotor = nullptr;
};

// The rotor is created with `stop` set and direction 1. The drift follows `state` and not `stop`,
// so the objects move right while the angle stays at 0.
TEST_F(Rotor, WithoutInputItStandsButTheDriftLeansRight) {
  frames(60);
  EXPECT_FLOAT_EQ(angle(), 0);
  EXPECT_TRUE(rotor->stop);
  EXPECT_EQ(rotor->state, 1);
  // One second at each object's own speed.
  EXPECT_NEAR(rotor->p4->world_position().x, 0.05f, 1e-4f);
  EXPECT_NEAR(rotor->p3->world_position().x, 0.08f, 1e-4f);
  EXPECT_NEAR(rotor->p2->world_position().x, 0.13f, 1e-4f);
  EXPECT_NEAR(rotor->p1->world_position().x, 0.2f, 1e-4f);
}

TEST_F(Rotor, DriftMovesOnlySidewaysAndStopsAtItsTarget) {
  // At 0.2 units a second, 30 frames carry p1 the 0.1 from here to its limit of 0.5; the 60 frames
  // after that must leave it there.
  rotor->p1->set_world_position({0.4f, -3});
  frames(30);
  EXPECT_NEAR(rotor->p1->world_position().x, 0.5f, 1e-5f);
  frames(60);
  EXPECT_FLOAT_EQ(rotor->p1->world_position().x, 0.5f);
  EXPECT_FLOAT_EQ(rotor->p1->world_position().y, -3);
}

TEST_F(Rotor, NoDirectionMeansNoDrift) {
  rotor->state = 0;
  rotor->p2->set_world_position({0.3f, 1});
  frames(10);
  EXPECT_FLOAT_EQ(rotor->p2->world_position().x, 0.3f);
}

TEST_F(Rotor, OneSecondClockwiseAtNinetyTurnsNinetyDegrees) {
  rotor->steer(-1);
  frames(60);
  EXPECT_NEAR(angle(), -90, 1e-3f);
  EXPECT_NEAR(rotor->p1->world_position().x, -0.2f, 1e-4f);
}

TEST_F(Rotor, ArrowKeysSetTheDirectionAndStartTheRotor) {
  frame_with({engine::Key::Left});
  EXPECT_EQ(rotor->state, -1);
  EXPECT_FALSE(rotor->stop);
  EXPECT_NEAR(angle(), -1.5f, 1e-4f) << "it turns in the frame of the key";
  frame_with({engine::Key::Right});
  EXPECT_EQ(rotor->state, 1);
  EXPECT_NEAR(angle(), 0, 1e-4f);
}

TEST_F(Rotor, BothArrowsInOneFrameTurnCounterClockwise) {
  // Starting from -1 means the final 1 can only come from the keys.
  rotor->state = -1;
  frame_with({engine::Key::Left, engine::Key::Right});
  EXPECT_EQ(rotor->state, 1);
  EXPECT_FALSE(rotor->stop);
}

TEST_F(Rotor, HeldKeyDoesNotCountAgain) {
  game.world.input().begin_frame();
  game.world.input().press_key(engine::Key::Left);
  game.world.step();
  // The key is still down from the frame before. Putting the direction back to 1 exposes a
  // repeated reading, which would set -1 again.
  rotor->state = 1;
  game.world.input().begin_frame();
  game.world.step();
  EXPECT_EQ(rotor->state, 1);
}

TEST_F(Rotor, BlockedRotorNeitherTurnsNorDriftsNorReadsKeys) {
  // Cleared by hand so that `block` alone has to keep the rotor still.
  rotor->stop = false;
  rotor->block = true;
  frame_with({engine::Key::Left});
  frames(30);
  EXPECT_FLOAT_EQ(angle(), 0);
  EXPECT_EQ(rotor->state, 1);
  EXPECT_FLOAT_EQ(rotor->p1->world_position().x, 0);
}

TEST_F(Rotor, TurnedIsRaisedOnlyWhenSteeringSetsItOffOrReversesIt) {
  int turns = 0;
  rotor->turned.push_back([&turns] { ++turns; });
  struct Step {
    const char* what;
    std::function<void()> act;
    // A running total, since the steps share one rotor and each starts from the state the last one
    // left.
    int turns_after;
  };
  const Step steps[] = {
      {"the first input, in the created direction", [&] { rotor->steer(1); }, 1},
      {"the same direction again", [&] { rotor->steer(1); }, 1},
      {"the other way", [&] { rotor->steer(-1); }, 2},
      {"the left arrow while already clockwise", [&] { frame_with({engine::Key::Left}); }, 2},
      {"the right arrow", [&] { frame_with({engine::Key::Right}); }, 3},
      {"both arrows: left then right, ending where it was",
       [&] {
         // The direction is 1 here, so left reverses it (4) and right reverses it back (5).
         frame_with({engine::Key::Left, engine::Key::Right});
       },
       5},
      {"after a stop, the same direction sets it off again",
       [&] {
         rotor->stop = true;
         rotor->steer(1);
       },
       6},
      {"blocked at the death",
       [&] {
         rotor->block = true;
         rotor->stop = true;
         rotor->steer(-1);
       },
       6},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(turns, step.turns_after) << step.what;
  }
}

TEST_F(Rotor, ReportsEachChangeOfDirectionOrStopOnce) {
  std::ostringstream out;
  engine::EventLog events(out);
  game.world.set_event_log(&events);

  // Frames count from 0: these are 0 to 2, which puts the left arrow in frame 3.
  frames(3);
  frame_with({engine::Key::Left});
  frames(3);
  frame_with({engine::Key::Left});
  rotor->block = true;  // as the head does at its death, between frames
  rotor->stop = true;
  // The fields were set without steer(), so it is this step that reports the change: same
  // direction, `stop` now true.
  frames(1);

  std::istringstream lines(out.str());
  std::vector<nlohmann::json> steer;
  for (std::string line; std::getline(lines, line);) {
    auto event = nlohmann::json::parse(line);
    if (event["event"] == "steer")
      steer.push_back(event);
  }
  ASSERT_EQ(steer.size(), 2u) << out.str();
  EXPECT_EQ(steer[0]["state"], -1);
  EXPECT_EQ(steer[0]["stop"], false);
  EXPECT_EQ(steer[0]["frame"], 3);
  EXPECT_EQ(steer[1]["state"], -1);
  EXPECT_EQ(steer[1]["stop"], true);
}

}  // namespace
}  // namespace po
