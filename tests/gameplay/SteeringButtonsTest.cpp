/*
 * Checks how presses on two kinds of button reach the rotor: ButRot reverses the current
 * direction, while ButScr selects the fixed one in its `state`. Both also start a stopped rotor
 * and play their sound if they have one, but only ButRot raises MoveEvent, which the fixture
 * counts in `moves`. Most tests call on_pointer_down() directly and so see the new direction
 * without a frame passing; the angle changes only when the world steps. Two tests put a UiSystem
 * in the world to cover the path from the pointer to the button.
 */
#include <gtest/gtest.h>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "gameplay/ButRot.h"
#include "gameplay/ButScr.h"
#include "gameplay/GetRezult.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/TimerScr.h"
#include "state/SceneIndex.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The rotor and the steering buttons of a play scene. Presses call the button's pointer-down
// hook, as the UI system does when the pointer goes down on it.
class Steering : public ::testing::Test {
 protected:
  Steering() {
    rotor = &game.world.create_object("rotor").add<RotatorCsr>();
    rotor->rotateSpeed = 90;
    engine::Object& rot = game.world.create_object("steer");
    rot_sound = &rot.add<engine::AudioSource>();
    but_rot = &rot.add<ButRot>();
    but_rot->rotatorCsr = rotor;
    but_rot->MoveEvent.push_back([this] { ++moves; });
    // One frame passes before any press. The rotor is still stopped, so its angle stays 0 and
    // later angle checks can count from there.
    game.world.step();
  }

  // Steps the world once, so a rotor that is already running would turn during this call. Create
  // the buttons before steering when a test checks the angle.
  ButScr& fixed_button(int direction) {
    engine::Object& object = game.world.create_object("fixed");
    object.add<engine::AudioSource>();
    auto& button = object.add<ButScr>();
    button.rotatorCsr = rotor;
    button.state = direction;
    game.world.step();
    return button;
  }

  // The pointer goes down at `x` on the steering button.
  void press_at(float x) {
    // The pointer position has to be set before the hook runs, because a rotor without direction
    // takes its side from x. No step follows, so the rotor has not turned yet on return.
    game.world.input().begin_frame();
    game.world.input().pointer_down({x, 900});
    but_rot->on_pointer_down();
    game.world.input().pointer_up({x, 900});
  }

  GameWorld game;
  RotatorCsr* rotor = nullptr;
  ButRot* but_rot = nullptr;
  engine::AudioSource* rot_sound = nullptr;
  int moves = 0;
};

// The rotor is created with direction 1, so reversing it gives -1 even on the first press.
TEST_F(Steering, FirstPressOfARunTurnsClockwiseAndStartsTheRotor) {
  press_at(500);
  EXPECT_EQ(rotor->state, -1);
  EXPECT_FALSE(rotor->stop);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(rot_sound->plays(), 1);
}

TEST_F(Steering, TwoPressesBringTheDirectionBack) {
  press_at(100);
  press_at(100);
  EXPECT_EQ(rotor->state, 1);
  EXPECT_FALSE(rotor->stop);
  EXPECT_EQ(moves, 2) << "one event per press";
  EXPECT_EQ(rot_sound->plays(), 2);
}

// From a rotor without direction, the half of the screen pressed picks the side.
struct HalfCase {
  float x;
  int direction;
};

class PressWithoutDirection : public Steering, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(PressWithoutDirection, PicksTheSideOfTheScreenPressed) {
  rotor->state = 0;
  press_at(GetParam().x);
  EXPECT_EQ(rotor->state, GetParam().direction);
  EXPECT_EQ(moves, 1);
}

// The screen is 540 wide. The middle, 270, still belongs to the left half, and 270.5 is already
// right.
INSTANTIATE_TEST_SUITE_P(Halves, PressWithoutDirection,
                         ::testing::Values(HalfCase{0, -1}, HalfCase{269.9f, -1}, HalfCase{270, -1},
                                           HalfCase{270.5f, 1}, HalfCase{540, 1}));

// What such a press does instead (the end of the run) is the continue's part.
TEST_F(Steering, AfterTheHeadsDeathAPressNoLongerSteers) {
  engine::UiSystem ui;
  game.world.add_system(ui);
  game.world.register_scene(kResultScene, [](engine::World& w) { w.create_object("AfterRun"); });
  auto& timer = game.world.create_object("timer").add<TimerScr>();
  auto& result = timer.object().add<GetRezult>();
  result.timerScr = &timer;
  but_rot->getRezult = &result;
  // The rectangle is given by its centre and size: x runs from 0 to 540 and y from 840 to 960, so
  // the pointer at (100, 900) lands on it.
  but_rot->object().add<engine::UiButton>().rect = {270, 900, 540, 120};
  rotor->state = -1;
  // With this flag set, the press goes to getRezult instead of the rotor, and the result scene
  // registered above is loaded within the same step.
  but_rot->butrteig = true;

  game.world.input().begin_frame();
  game.world.input().pointer_down({100, 900});
  game.world.step();
  EXPECT_EQ(moves, 0);
  EXPECT_NE(game.world.find("AfterRun"), nullptr) << "the press ended the run instead";
}

TEST_F(Steering, PointerGoingDownOnTheButtonPressesIt) {
  engine::UiSystem ui;
  game.world.add_system(ui);
  auto& button = but_rot->object().add<engine::UiButton>();
  button.rect = {270, 900, 540, 120};

  game.world.input().begin_frame();
  game.world.input().pointer_down({100, 900});
  game.world.step();
  EXPECT_EQ(rotor->state, -1);
  EXPECT_EQ(moves, 1);
  // The press is handled before the rotor updates in that step, hence one frame's turn of 90 / 60
  // = 1.5 degrees already.
  EXPECT_NEAR(rotor->object().local_rotation(), -1.5f, 1e-4f) << "turns in the frame of the press";

  // Coming up on the button is a click, which does nothing more.
  game.world.input().begin_frame();
  // Counting the release as another press would reverse the direction to 1 and bring `moves` to 2.
  game.world.input().pointer_up({100, 900});
  game.world.step();
  EXPECT_EQ(rotor->state, -1);
  EXPECT_EQ(moves, 1);
  // `ui` is a local and goes away before the fixture's world, so it is taken out first.
  game.world.remove_system(ui);
}

TEST_F(Steering, PressesTurnTheRotorAtTheNextFrame) {
  press_at(100);
  game.world.step();
  EXPECT_NEAR(rotor->object().local_rotation(), -1.5f, 1e-4f);
}

TEST_F(Steering, FixedButtonOfTheCurrentDirectionKeepsIt) {
  ButScr& left = fixed_button(-1);
  // Comes after fixed_button(), whose step would otherwise add a frame of turning to the -1.5
  // expected below.
  rotor->steer(-1);
  left.on_pointer_down();
  EXPECT_EQ(rotor->state, -1);
  EXPECT_FALSE(rotor->stop);
  game.world.step();
  EXPECT_NEAR(rotor->object().local_rotation(), -1.5f, 1e-4f) << "still turning";
  EXPECT_EQ(left.object().get<engine::AudioSource>()->plays(), 1);
}

TEST_F(Steering, FixedButtonSelectsItsDirectionAndStartsAStoppedRotor) {
  ButScr& left = fixed_button(-1);
  ButScr& right = fixed_button(1);
  left.on_pointer_down();
  EXPECT_EQ(rotor->state, -1);
  EXPECT_FALSE(rotor->stop);
  right.on_pointer_down();
  EXPECT_EQ(rotor->state, 1);
  EXPECT_EQ(moves, 0) << "fixed buttons raise no steering event";
}

// The object has no AudioSource and no frame runs before the press, so the hook may rely on
// neither.
TEST_F(Steering, ButtonsWithoutASoundStillSteer) {
  engine::Object& bare = game.world.create_object("bare");
  auto& button = bare.add<ButScr>();
  button.rotatorCsr = rotor;
  button.state = -1;
  button.on_pointer_down();
  EXPECT_EQ(rotor->state, -1);
}

}  // namespace
}  // namespace po
