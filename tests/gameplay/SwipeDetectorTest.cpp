#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "gameplay/SwipeDetector.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using Lines = std::vector<std::string>;

// A paging panel: the camera, a touch area whose box covers the middle of the screen, and the
// detector with its animator. The screen is 540 pixels wide, so a swipe needs more than 108.
class Swipe : public ::testing::Test {
 protected:
  Swipe() {
    game.world.add_system(physics);
    game.world.services().provide(physics);
    game.world.create_object("camera").add<engine::Camera>();

    // Screen x 70..470, y 180..780 (the camera shows 96 pixels per unit around the centre).
    area = &game.world.create_object("touch area");
    area->add<engine::BoxCollider>(engine::Vec2{400.0f / 96, 600.0f / 96});

    engine::Object& panel = game.world.create_object("panel");
    animator = &panel.add<engine::Animator>();
    animator->on_set.push_back([this](std::string_view name) {
      if (name == "st")
        pages.push_back(animator->get_integer("st"));
    });
    detector = &panel.add<SwipeDetector>();
    detector->touchArea = area;
    game.world.step();  // the area's collider takes part from here on
  }

  // A finger goes down at `from`, moves to `to` in `moves` even steps, one per frame, and
  // lifts there in the next frame.
  void drag(engine::Vec2 from, engine::Vec2 to, int moves = 10) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.pointer_down(from);
    game.world.step();
    for (int i = 1; i <= moves; ++i) {
      input.begin_frame();
      input.pointer_move(from + (to - from) * (static_cast<float>(i) / moves));
      game.world.step();
    }
    lines_before_lift = game.log.lines();
    input.begin_frame();
    input.pointer_up(to);
    game.world.step();
  }

  engine::Physics physics;
  GameWorld game;
  engine::Object* area = nullptr;
  engine::Animator* animator = nullptr;
  SwipeDetector* detector = nullptr;
  std::vector<int> pages;  // every value set to "st", in order
  Lines lines_before_lift;
};

TEST_F(Swipe, WaitingForReleaseGivesOneSwipeWhenTheFingerLifts) {
  detector->detectSwipeOnlyAfterRelease = true;
  drag({400, 480}, {400 - 0.3f * 540, 480});
  EXPECT_TRUE(lines_before_lift.empty());
  EXPECT_EQ(game.log.lines(), Lines{"Swipe Left"});
  EXPECT_EQ(pages, std::vector<int>{1});
}

TEST_F(Swipe, WithoutWaitingTheSwipeComesWhileTheFingerMoves) {
  drag({400, 480}, {400 - 0.3f * 540, 480});
  EXPECT_EQ(lines_before_lift, Lines{"Swipe Left"});
  EXPECT_EQ(game.log.lines(), Lines{"Swipe Left"}) << "the rest of the drag is too short";
}

TEST_F(Swipe, OneLongDragMakesSeveralSwipes) {
  drag({460, 480}, {460 - 380, 480}, 38);
  EXPECT_EQ(game.log.lines(), (Lines{"Swipe Left", "Swipe Left", "Swipe Left"}));
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 2}));
}

TEST_F(Swipe, AFingerAlreadyDownWhenThePanelAppearsMakesNoSwipe) {
  // The finger that opens the panel lifts on it: it never began there, so it swipes nothing.
  detector->detectSwipeOnlyAfterRelease = true;
  detector->object().set_active(false);
  engine::Input& input = game.world.input();
  input.begin_frame();
  input.pointer_down({270, 700});
  game.world.step();
  detector->object().set_active(true);
  input.begin_frame();
  input.pointer_up({270, 700});
  game.world.step();
  EXPECT_TRUE(game.log.lines().empty()) << game.log.lines().front();
  // The next touch is its own again.
  drag({400, 480}, {400 - 0.3f * 540, 480});
  EXPECT_EQ(game.log.lines(), Lines{"Swipe Left"});
}

TEST_F(Swipe, ShortOrDiagonalDragsAreNoSwipes) {
  for (bool after_release : {false, true}) {
    detector->detectSwipeOnlyAfterRelease = after_release;
    drag({300, 480}, {300 - 0.15f * 540, 480});
    drag({100, 300}, {250, 450});  // as far down as across
    drag({400, 700}, {250, 550});
  }
  EXPECT_TRUE(game.log.lines().empty()) << game.log.lines().front();
  EXPECT_TRUE(pages.empty());
}

TEST_F(Swipe, ThreeLeftSwipesPageToTheLastAndStay) {
  for (int i = 0; i < 3; ++i) drag({400, 480}, {250, 480});
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(animator->get_integer("st"), 2);
}

TEST_F(Swipe, RightSwipesPageBackAndStopAtTheFirst) {
  drag({400, 480}, {250, 480});
  drag({250, 480}, {400, 480});
  drag({250, 480}, {400, 480});
  EXPECT_EQ(game.log.lines(), (Lines{"Swipe Left", "Swipe Right", "Swipe Right"}));
  EXPECT_EQ(pages, (std::vector<int>{1, 0, 0}));
}

// Screen y points down: a finger moving up the screen goes to smaller y.
TEST_F(Swipe, VerticalSwipesFollowTheFingerOnScreenAndDoNotPage) {
  detector->detectSwipeOnlyAfterRelease = true;
  drag({270, 700}, {270, 300});
  drag({270, 300}, {290, 700});
  EXPECT_EQ(game.log.lines(), (Lines{"Swipe UP", "Swipe Down"}));
  EXPECT_TRUE(pages.empty());
}

TEST_F(Swipe, TouchesOutsideTheAreaAreIgnored) {
  drag({20, 480}, {20, 100});    // left of the area
  drag({270, 900}, {100, 900});  // below it
  EXPECT_TRUE(game.log.lines().empty());
}

}  // namespace
}  // namespace po
