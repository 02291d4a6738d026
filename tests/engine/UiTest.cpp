/*
 * Drives the UI system through whole world frames and checks what buttons and other elements hear
 * of the pointer. Each test builds its objects through the fixture, feeds pointer events into the
 * world's input, steps the world and compares a journal of strings. The spies and the button
 * listeners write to that one journal, so a single comparison checks both which object was told
 * and in what order. A rect's first two numbers are its centre, so {270, 600, 200, 80} covers x
 * 170 to 370 and y 560 to 640.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace engine {
namespace {

// Writes every pointer hook its object hears into a shared journal, tagged with the object's name.
class PointerSpy : public Behaviour {
 public:
  explicit PointerSpy(std::vector<std::string>& journal) : journal_(journal) {}
  void on_pointer_down() override { journal_.push_back(object().name() + " down"); }
  void on_click() override { journal_.push_back(object().name() + " click"); }

 private:
  std::vector<std::string>& journal_;
};

// Writes every drag end its object hears: "name from (x,y) to (x,y)".
class DragSpy : public Behaviour {
 public:
  explicit DragSpy(std::vector<std::string>& journal) : journal_(journal) {}
  void on_drag_end(Vec2 pressed_at, Vec2 released_at) override {
    // The casts cut off any fraction, so the tests press and release at whole coordinates to keep
    // the text exact.
    auto at = [](Vec2 p) {
      return "(" + std::to_string(static_cast<int>(p.x)) + "," +
             std::to_string(static_cast<int>(p.y)) + ")";
    };
    journal_.push_back(object().name() + " from " + at(pressed_at) + " to " + at(released_at));
  }

 private:
  std::vector<std::string>& journal_;
};

// Owns the world, the UI system and the journal for one test. A journal line appears only once a
// frame has been stepped, so events must go through frame() or its shorthands down(), up() and
// idle().
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { world_.add_system(ui_); }

  // Gives the object both ways of hearing a click, the spy's on_click hook and a listener on the
  // button. One full press therefore reads "down", "click", "listener", with the hook ahead of the
  // listener.
  UiButton& button(const std::string& name, UiRect rect, int order = 0) {
    Object& o = world_.create_object(name);
    o.add<PointerSpy>(journal_);
    auto& b = o.add<UiButton>();
    b.rect = rect;
    b.order = order;
    // The name is captured by value because the listener outlives this call, while the argument
    // may be a temporary string made from a literal.
    b.on_click.push_back([this, name] { journal_.push_back(name + " listener"); });
    return b;
  }

  // A UI element of kind T on an object of its own that writes its drag ends to the journal.
  template <class T>
  T& element(const std::string& name, UiRect rect, int order = 0) {
    Object& o = world_.create_object(name);
    o.add<DragSpy>(journal_);
    auto& e = o.add<T>();
    e.rect = rect;
    e.order = order;
    return e;
  }

  // One frame with the pointer fed as a back end would feed it between frames.
  void frame(auto&& feed) {
    // The order matters: the input opens its new frame first, then takes the events, and only then
    // does the step let the UI system see them. Several events fed in one call belong to the same
    // frame.
    world_.input().begin_frame();
    feed(world_.input());
    world_.step();
  }
  void down(Vec2 at) {
    frame([at](Input& in) { in.pointer_down(at); });
  }
  void up(Vec2 at) {
    frame([at](Input& in) { in.pointer_up(at); });
  }
  void idle() {
    frame([](Input&) {});
  }

  World world_;
  UiSystem ui_;
  // Shared by reference with every spy. Tests that loop over cases clear it at the start of each,
  // or lines from the case before would fail the comparison.
  std::vector<std::string> journal_;
};

TEST_F(UiTest, PressingAndReleasingOnAButtonIsOneDownThenOneClick) {
  UiButton& play = button("Play", {270, 600, 200, 80});
  idle();  // the spy starts
  down({300, 620});
  EXPECT_TRUE(play.held());
  // Two more frames with the pointer still down must not add another "Play down".
  idle();
  idle();
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down"}));
  up({260, 590});
  EXPECT_FALSE(play.held());
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down", "Play click", "Play listener"}));
}

TEST_F(UiTest, AButtonTakesAPressOnItsVeryFirstFrame) {
  // As on the first frame after a scene load: the button starts before the press reaches it.
  button("Play", {270, 600, 200, 80});
  down({270, 600});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down"}));
}

// The button reaches down to y 640, so a release at y 800 is well off it: the hold ends, but
// neither the hook nor the listener runs.
TEST_F(UiTest, ReleasingOffTheButtonCancelsTheClick) {
  UiButton& play = button("Play", {270, 600, 200, 80});
  idle();
  down({270, 600});
  frame([](Input& in) { in.pointer_move({270, 800}); });
  up({270, 800});
  EXPECT_FALSE(play.held());
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down"}));
}

TEST_F(UiTest, ATapWithinOneFrameCountsAsDownAndClick) {
  button("Play", {270, 600, 200, 80});
  idle();
  frame([](Input& in) {
    in.pointer_down({270, 600});
    in.pointer_up({270, 600});
  });
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down", "Play click", "Play listener"}));
}

// The events are handled in the order they were fed. Taking the new press before the release would
// lose the click or leave the button not held at the end.
TEST_F(UiTest, AReleaseAndANewPressInOneFrameClickFirstThenHoldAgain) {
  UiButton& a = button("A", {100, 100, 100, 100});
  idle();
  down({100, 100});
  frame([](Input& in) {
    in.pointer_up({100, 100});
    in.pointer_down({110, 100});
  });
  EXPECT_TRUE(a.held());
  EXPECT_EQ(journal_, (std::vector<std::string>{"A down", "A click", "A listener", "A down"}));
}

// Both buttons share the centre {270, 480}, where the press lands, so their sizes play no part:
// order, age and interactability alone pick the winner. In the last case Second has order 9
// against 0 and still loses, because it cannot be pressed.
TEST_F(UiTest, TheTopMostInteractableButtonUnderThePointerTakesThePress) {
  struct Case {
    const char* what;
    int first_order, second_order;
    bool second_interactable;
    const char* winner;
  };
  const Case cases[] = {
      {"higher order wins", 5, 1, true, "First"},
      {"the later created wins a tie", 0, 0, true, "Second"},
      {"a button that cannot be pressed is passed over", 0, 9, false, "First"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    UiButton& first = button("First", {270, 480, 300, 300}, c.first_order);
    UiButton& second = button("Second", {270, 480, 100, 100}, c.second_order);
    second.interactable = c.second_interactable;
    idle();
    down({270, 480});
    up({270, 480});
    const std::string w = c.winner;
    EXPECT_EQ(journal_, (std::vector<std::string>{w + " down", w + " click", w + " listener"}));
    world_.destroy(first.object());
    world_.destroy(second.object());
    // Destruction is carried out at the end of a frame, so this one clears both buttons away
    // before the next case creates its own.
    idle();
  }
}

// The two rects do not overlap (y 430 to 530 and 650 to 750), so each press tests one reason for
// being ignored.
TEST_F(UiTest, InactiveAndNonInteractableButtonsIgnoreThePointer) {
  button("Hidden", {270, 480, 100, 100}).object().set_active(false);
  button("Locked", {270, 700, 100, 100}).interactable = false;
  idle();
  for (Vec2 at : {Vec2{270, 480}, Vec2{270, 700}}) {
    down(at);
    up(at);
  }
  EXPECT_TRUE(journal_.empty());
}

// Being interactable counts at the release as well as at the press, so locking the button in
// between drops the click.
TEST_F(UiTest, AButtonLockedWhileHeldDoesNotClick) {
  UiButton& play = button("Play", {270, 600, 200, 80});
  idle();
  down({270, 600});
  play.interactable = false;
  up({270, 600});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down"}));
}

TEST_F(UiTest, AButtonDestroyedWhileHeldIsForgottenSafely) {
  UiButton& play = button("Play", {270, 600, 200, 80});
  idle();
  down({270, 600});
  world_.destroy(play.object());
  // The button is freed when this frame ends, so from here on the test reads only the journal and
  // no longer touches play.
  idle();
  up({270, 600});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down"}));
}

TEST_F(UiTest, ADragEndsWhereThePointerComesUpOnEveryBehaviourOfThePressedObject) {
  UiImage& pad = element<UiImage>("Pad", {270, 480, 540, 960});
  // element() has already added one DragSpy. With this second one, a single release must give two
  // equal lines, one for each behaviour.
  pad.object().add<DragSpy>(journal_);
  idle();
  down({100, 700});
  frame([](Input& in) { in.pointer_move({300, 650}); });
  EXPECT_TRUE(journal_.empty()) << "nothing while the pointer is still down";
  up({400, 600});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Pad from (100,700) to (400,600)",
                                                "Pad from (100,700) to (400,600)"}));
  idle();
  EXPECT_EQ(journal_.size(), 2u) << "one release, one drag end";
}

TEST_F(UiTest, ADragEndsEvenWithoutMovementAndOffTheElement) {
  element<UiPanel>("Panel", {270, 480, 100, 100});
  idle();
  frame([](Input& in) {
    in.pointer_down({260, 470});
    in.pointer_up({260, 470});
  });
  down({270, 480});
  up({10, 10});  // far outside: the drag still ends on the panel it began on
  EXPECT_EQ(journal_, (std::vector<std::string>{"Panel from (260,470) to (260,470)",
                                                "Panel from (270,480) to (10,10)"}));
}

// Unlike the press, which goes to buttons, a drag goes to the topmost active element of any kind.
// An image and a text compete here, so the kind is shown not to matter.
TEST_F(UiTest, TheTopMostUiElementOfAnyKindUnderThePressTakesTheDrag) {
  struct Case {
    const char* what;
    int back_order, front_order;
    bool front_active;
    const char* winner;
  };
  const Case cases[] = {
      {"a higher order wins", 3, 1, true, "Back"},
      {"the later created wins a tie", 0, 0, true, "Front"},
      {"an inactive element is passed over", 0, 9, false, "Back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    UiImage& back = element<UiImage>("Back", {270, 480, 300, 300}, c.back_order);
    UiText& front = element<UiText>("Front", {270, 480, 100, 100}, c.front_order);
    front.object().set_active(c.front_active);
    idle();
    down({270, 480});
    up({270, 480});
    EXPECT_EQ(journal_,
              (std::vector<std::string>{std::string(c.winner) + " from (270,480) to (270,480)"}));
    world_.destroy(back.object());
    world_.destroy(front.object());
    idle();
  }
}

// Press and drag choose their targets separately. With the label on top, Play still gets its click
// while its DragSpy stays silent. Once the label is gone Play takes the drag too, and a release at
// y 900, below its edge at 640, ends the drag without a click.
TEST_F(UiTest, AButtonClicksAsBeforeAndItsObjectHearsTheDragEndAfterTheClick) {
  UiButton& play = button("Play", {270, 600, 200, 80});
  play.object().add<DragSpy>(journal_);
  // A label over the button takes the drag but not the press: it is no button.
  element<UiText>("Label", {270, 600, 200, 80}, 1);
  idle();
  down({270, 600});
  up({280, 610});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down", "Play click", "Play listener",
                                                "Label from (270,600) to (280,610)"}));

  journal_.clear();
  world_.destroy(*world_.find("Label"));
  idle();
  down({270, 600});
  up({270, 900});
  EXPECT_EQ(journal_, (std::vector<std::string>{"Play down", "Play from (270,600) to (270,900)"}));
}

// The object that hears a drag end is settled at the press. The release neither finds a new one
// nor reaches an object that has been destroyed or hidden since.
TEST_F(UiTest, ADragIsForgottenWhenItsObjectGoesOrThePressMissedTheUi) {
  UiImage& card = element<UiImage>("Card", {270, 480, 100, 100});
  idle();
  down({270, 480});
  world_.destroy(card.object());
  idle();
  up({270, 480});

  element<UiImage>("Other", {270, 480, 100, 100});
  idle();
  down({10, 10});  // on no UI at all
  up({270, 480});  // coming up over an element is no drag of it
  down({270, 480});
  world_.find("Other")->set_active(false);
  up({270, 480});  // a hidden element hears nothing
  EXPECT_TRUE(journal_.empty());
}

// No frame is stepped here: both lookups work on objects that have not started yet. An inactive
// element, an object without any UI element and an unknown name all give nullopt.
TEST_F(UiTest, CentreOfFindsTheNamedActiveUiElement) {
  button("Play", {100, 200, 50, 50});
  Object& title = world_.create_object("Title");
  title.add<UiText>().rect = {270, 80, 400, 60};
  Object& gone = world_.create_object("Gone");
  gone.add<UiImage>().rect = {1, 2, 3, 4};
  gone.set_active(false);
  world_.create_object("Plain");

  EXPECT_EQ(UiSystem::centre_of(world_, "Play"), (Vec2{100, 200}));
  EXPECT_EQ(UiSystem::centre_of(world_, "Title"), (Vec2{270, 80}));
  EXPECT_EQ(UiSystem::centre_of(world_, "Gone"), std::nullopt);
  EXPECT_EQ(UiSystem::centre_of(world_, "Plain"), std::nullopt);
  EXPECT_EQ(UiSystem::centre_of(world_, "Nobody"), std::nullopt);
  // Play covers x 75 to 125 and y 175 to 225, so this point is inside it. The next one is the very
  // centre of Title, yet a text does not count as UI under the pointer.
  EXPECT_TRUE(UiSystem::pointer_over_ui(world_, {120, 220}));
  EXPECT_FALSE(UiSystem::pointer_over_ui(world_, {270, 80}));
}

}  // namespace
}  // namespace engine
