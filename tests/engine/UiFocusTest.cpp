// The keyboard and gamepad focus of the UI system, on a small menu of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KeyNames.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiModal.h"
#include "engine/UiSystem.h"
#include "engine/World.h"

namespace engine {
namespace {

// Writes the pointer hooks its object hears, by the object's name.
class PressSpy : public Behaviour {
 public:
  explicit PressSpy(std::vector<std::string>& journal) : journal_(journal) {}
  void on_pointer_down() override { journal_.push_back(object().name() + " down"); }
  void on_click() override { journal_.push_back(object().name() + " click"); }

 private:
  std::vector<std::string>& journal_;
};

// A start screen's layout: two wide buttons in a column, two side by side below (the right one
// a few pixels lower, still the same row), created out of reading order, plus buttons the focus
// must never land on.
class UiFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.add_system(ui_);
    button("Trophies", {394, 896, 232, 68});
    button("Play", {270, 700, 320, 96});
    button("Board", {146, 890, 232, 68});
    button("HowTo", {270, 800, 260, 72});
    button("Veil", {270, 480, 540, 960}).focusable = false;
    button("Locked", {270, 600, 200, 60}).interactable = false;
    button("Hidden", {270, 500, 200, 60}).object().set_active(false);
    rules_ = &world_.create_object("Rules").add<UiFocusRules>();
    step();
  }

  UiButton& button(const std::string& name, UiRect rect, Object* parent = nullptr) {
    Object& o = world_.create_object(name, parent);
    o.add<PressSpy>(journal_);
    auto& b = o.add<UiButton>();
    b.rect = rect;
    b.on_click.push_back([this, name] { journal_.push_back(name + " listener"); });
    return b;
  }
  // A panel over the menu, open, with its own two buttons.
  UiModal& open_panel() {
    Object& panel = world_.create_object("Panel");
    button("PanelClose", {470, 150, 64, 64}, &panel);
    button("PanelNext", {444, 780, 72, 72}, &panel);
    return panel.add<UiModal>();
  }

  // One frame without input.
  void step() {
    world_.input().begin_frame();
    world_.step();
  }
  // One frame with these keys going down (and up again before the next).
  void keys(std::initializer_list<Key> down) {
    Input& in = world_.input();
    in.begin_frame();
    for (Key k : down) in.press_key(k);
    world_.step();
    for (Key k : down) in.release_key(k);
  }
  std::string focused() const {
    const UiButton* b = ui_.focused();
    return b ? b->object().name() : "";
  }
  // The names of the buttons whose ring is on, as the renderer sees them.
  std::vector<std::string> rings() const {
    std::vector<std::string> out;
    for (const auto& o : world_.objects()) {
      if (const auto* b = o->get<UiButton>(); b && b->focus_ring_shown())
        out.push_back(o->name());
    }
    return out;
  }
  std::vector<std::string> order(const UiModal* layer = nullptr) {
    std::vector<std::string> out;
    for (const UiButton* b : UiSystem::focus_order(world_, layer))
      out.push_back(b->object().name());
    return out;
  }
  using Names = std::vector<std::string>;

  World world_;
  UiSystem ui_;
  UiFocusRules* rules_ = nullptr;
  std::vector<std::string> journal_;
};

TEST_F(UiFocusTest, TheOrderReadsTopToBottomThenLeftToRightOverButtonsThatCanBePressed) {
  EXPECT_EQ(order(), (Names{"Play", "HowTo", "Board", "Trophies"}));
  UiModal& panel = open_panel();
  EXPECT_EQ(order(&panel), (Names{"PanelClose", "PanelNext"}));
}

TEST_F(UiFocusTest, TabAndShiftTabWalkTheOrderAndWrapAfterTheFirstTabShowsTheRing) {
  EXPECT_EQ(ui_.focused(), nullptr) << "nothing is focused before a key is used";
  EXPECT_TRUE(rings().empty());
  const Key shift_tab[] = {Key::Shift, Key::Tab};
  struct Step {
    std::vector<Key> keys;
    std::string focus;
  };
  for (const Step& s :
       {Step{{Key::Tab}, "Play"},  // shows where the focus is, no move
        Step{{Key::Tab}, "HowTo"}, Step{{Key::Tab}, "Board"}, Step{{Key::Tab}, "Trophies"},
        Step{{Key::Tab}, "Play"}, Step{{shift_tab[0], shift_tab[1]}, "Trophies"},
        Step{{Key::Shift, Key::Tab}, "Board"}}) {
    Input& in = world_.input();
    in.begin_frame();
    for (Key k : s.keys) in.press_key(k);
    world_.step();
    for (Key k : s.keys) in.release_key(k);
    EXPECT_EQ(focused(), s.focus);
    EXPECT_EQ(rings(), Names{s.focus}) << "one ring, on the focused button";
  }
  EXPECT_TRUE(journal_.empty()) << "moving the focus presses nothing";
}

TEST_F(UiFocusTest, ArrowsMoveTheFocusOnMenusButOnlyInsideAPanelWhereTheyCanSteer) {
  keys({Key::Down});
  EXPECT_EQ(rings(), Names{"Play"});
  for (const auto& [key, focus] :
       {std::pair{Key::Down, "HowTo"}, std::pair{Key::Right, "Board"}, std::pair{Key::Up, "HowTo"},
        std::pair{Key::Left, "Play"}, std::pair{Key::Up, "Trophies"}}) {
    keys({key});
    EXPECT_EQ(focused(), focus) << name_of(key);
  }

  // A play screen: the arrows steer and the ring goes away on entering it.
  rules_->object().world().destroy(rules_->object());
  step();
  Object& play_rules = world_.create_object("PlayRules");
  play_rules.add<UiFocusRules>().arrows_move_focus = false;
  step();
  EXPECT_TRUE(rings().empty());
  for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) keys({k});
  EXPECT_TRUE(rings().empty()) << "steering brings no ring";
  keys({Key::Tab});
  EXPECT_EQ(rings(), Names{"Play"}) << "Tab still does";
  keys({Key::Down});
  EXPECT_EQ(focused(), "Play");

  open_panel();
  step();
  EXPECT_EQ(focused(), "PanelClose");
  keys({Key::Down});
  EXPECT_EQ(focused(), "PanelNext") << "a panel is a menu wherever it opens";
}

TEST_F(UiFocusTest, EnterSpaceAndThePadsSouthButtonPressTheFocusedButtonOnce) {
  for (Key k : {Key::Return, Key::Space, Key::PadSouth}) {
    SCOPED_TRACE(name_of(k));
    journal_.clear();
    keys({Key::Tab});  // wherever the ring is, one more step
    const std::string target = focused();
    keys({k});
    EXPECT_EQ(journal_, (Names{target + " down", target + " click", target + " listener"}));
  }
  journal_.clear();
  keys({Key::Return, Key::Space});
  EXPECT_EQ(journal_.size(), 3u) << "two press keys on one frame press once";
}

TEST_F(UiFocusTest, WithTheRingHiddenAPressGoesToTheDefaultAndAPointerPressHidesTheRing) {
  rules_->default_focus = world_.find("HowTo")->get<UiButton>();
  keys({Key::Return});
  EXPECT_EQ(journal_, (Names{"HowTo down", "HowTo click", "HowTo listener"}));
  EXPECT_EQ(rings(), Names{"HowTo"}) << "pressing a menu by key shows where the focus is";
  keys({Key::Tab});
  EXPECT_EQ(focused(), "Board");

  // A click anywhere: the ring goes, and the next press goes to the default, not to a ring the
  // player no longer sees.
  Input& in = world_.input();
  in.begin_frame();
  in.pointer_down({10, 10});
  world_.step();
  in.begin_frame();
  in.pointer_up({10, 10});
  world_.step();
  EXPECT_TRUE(rings().empty());
  journal_.clear();
  keys({Key::Space});
  EXPECT_EQ(journal_.front(), "HowTo down");
}

TEST_F(UiFocusTest, APanelKeepsTheFocusInsideAndGivesItBackWhenItCloses) {
  keys({Key::Tab});
  keys({Key::Tab});
  ASSERT_EQ(focused(), "HowTo");
  UiModal& panel = open_panel();
  panel.default_focus = world_.find("PanelNext")->get<UiButton>();
  step();
  EXPECT_EQ(rings(), Names{"PanelNext"}) << "the panel's default, at once";
  for (const char* expected : {"PanelClose", "PanelNext", "PanelClose"}) {
    keys({Key::Tab});
    EXPECT_EQ(focused(), expected);
  }
  // Another panel over the first, then both close in turn.
  Object& second = world_.create_object("Second");
  button("SecondOk", {270, 480, 200, 60}, &second);
  second.add<UiModal>();
  keys({Key::Tab});
  EXPECT_EQ(focused(), "SecondOk");
  keys({Key::Tab});
  EXPECT_EQ(focused(), "SecondOk") << "alone in its panel";
  second.set_active(false);
  step();
  EXPECT_EQ(focused(), "PanelClose");
  world_.destroy(panel.object());
  step();
  step();
  EXPECT_EQ(focused(), "HowTo");
  EXPECT_EQ(rings(), Names{"HowTo"});
}

TEST_F(UiFocusTest, ThePadsStartPressesTheStartButtonWhileNoPanelIsOpen) {
  keys({Key::PadStart});
  EXPECT_TRUE(journal_.empty()) << "a scene without a start button";
  rules_->start_button = world_.find("Board")->get<UiButton>();
  keys({Key::PadStart});
  EXPECT_EQ(journal_, (Names{"Board down", "Board click", "Board listener"}));
  journal_.clear();
  open_panel();
  keys({Key::PadStart});
  EXPECT_TRUE(journal_.empty()) << "the panel stands over the start button";
}

TEST_F(UiFocusTest, AFocusedButtonThatGoesAwayHandsTheFocusOnAndNeverDangles) {
  keys({Key::Tab});
  keys({Key::Tab});
  ASSERT_EQ(focused(), "HowTo");
  world_.find("HowTo")->get<UiButton>()->interactable = false;
  step();
  EXPECT_EQ(focused(), "Play") << "back to the default (here the first)";
  world_.destroy(*world_.find("Play"));
  step();
  step();
  EXPECT_EQ(focused(), "Board");
  keys({Key::Return});
  EXPECT_EQ(journal_.front(), "Board down");
}

}  // namespace
}  // namespace engine
