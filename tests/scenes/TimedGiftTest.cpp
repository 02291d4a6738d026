// The timed gift on the real start scene: its label, its button, the doubling wait, the popup
// that pays it and the reminder it schedules.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "platform/MemoryNotifications.h"
#include "rewards/GtftLogic.h"
#include "scenes/Scenes.h"
#include "state/AddMoney.h"
#include "state/DateText.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// Walks the gift through its cycle on a clock that moves only when a test moves it. A tap on the
// gift opens the popup, and collecting pays the coins, stores the wait in minutes as "datacof" and
// the moment it ends as "data", logs the event and schedules the reminder. Until then nothing is
// stored, so a new launch offers the gift again. The tests read the outcome from the scene, the
// store, the event log and the reminders, which must agree on the same moment.
const engine::UtcTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} +
                             std::chrono::hours(20)};

// Time stands still between steps unless a test changes `now`, so expected moments can be compared
// exactly.
class HandClock final : public engine::WallClock {
 public:
  engine::UtcTime now_utc() const override { return now; }
  engine::UtcTime now = kStart;
};

class TimedGift : public ::testing::Test {
 protected:
  TimedGift() {
    world.set_wall_clock(clock);
    world.set_event_log(&log);
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.services().provide<Notifications>(reminders);
    scenes::register_scenes(world);
  }

  // May be called again within a test: the scene is rebuilt while store, clock, log and reminders
  // carry over, which stands for a restart of the game.
  void launch() {
    world.load_scene(scenes::kStartScene);
    step();
  }
  void step() {
    world.input().begin_frame();
    world.step();
  }
  // A tap on a button by name: down in one frame, up (the click) in the next.
  void press(const char* name) {
    // A button that takes no presses still has a centre, so tapping it is a valid way to show that
    // nothing happens.
    const auto centre = engine::UiSystem::centre_of(world, name);
    ASSERT_TRUE(centre) << name;
    world.input().begin_frame();
    world.input().pointer_down(*centre);
    world.step();
    world.input().begin_frame();
    world.input().pointer_up(*centre);
    world.step();
  }

  // Needs a launch first, as the result is dereferenced unchecked. The same holds for the label
  // and button readers below.
  GtftLogic& gift() { return *world.find_first<GtftLogic>(); }
  std::string label() { return world.find("GiftLabel")->get<engine::UiText>()->text; }
  bool takes_presses() { return world.find("GiftButton")->get<engine::UiButton>()->interactable; }
  bool animated() {
    return world.find("GiftButton")->get<engine::Animator>()->get_bool(GtftLogic::kReadyFlag);
  }
  // A popup that does not exist and one that is present but inactive both count as not shown.
  bool popup_shown() {
    const engine::Object* popup = world.find("AddMoneyEfect");
    return popup && popup->active();
  }
  float datacof() { return game.store.get_float("datacof"); }
  std::string data() { return game.store.get_string("data"); }
  int balance() { return game.store.get_int("coin"); }
  // Where the reminder stored under the gift's key fires.
  std::optional<engine::UtcTime> reminder_at() {
    // The id is read from the store on each call, so the reminder found is the one the game
    // currently has on record.
    return reminders.fire_time(game.store.get_int("notifications_gift_id"));
  }
  // Reads the whole log again, one JSON object a line, so counts run from the start of the test
  // and across launches. A line that is not valid JSON throws and fails the test.
  std::vector<nlohmann::json> events(const std::string& name) {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
      auto e = nlohmann::json::parse(line);
      if (e["event"] == name)
        found.push_back(std::move(e));
    }
    return found;
  }

  HandClock clock;
  // Asks the hand clock through `this` on each call, so reminders follow every change a test makes
  // to the time.
  MemoryNotifications reminders{[this] { return clock.now; }};
  std::ostringstream out;
  engine::EventLog log{out};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
};

TEST_F(TimedGift, AFreshStoreIsReadyAtOnceAndTheFirstGiftWaitsFiveMinutes) {
  launch();
  EXPECT_EQ(label(), "Ready");
  EXPECT_TRUE(takes_presses());
  EXPECT_TRUE(animated());
  EXPECT_FALSE(popup_shown());

  press("GiftButton");
  EXPECT_TRUE(popup_shown());
  EXPECT_FALSE(takes_presses());
  EXPECT_FALSE(animated());
  EXPECT_EQ(balance(), 0) << "the popup pays, when collected";
  EXPECT_FALSE(game.store.has_key("datacof")) << "the wait starts with the coins collected";

  clock.now += seconds(20);  // the player takes a moment to collect
  press("CollectButton");
  EXPECT_EQ(balance(), 150);
  EXPECT_FALSE(popup_shown());
  EXPECT_FLOAT_EQ(datacof(), 5);
  // The wait runs from the collecting, not from the tap that opened the popup: 20:00:20 plus five
  // minutes is 20:05:20, the same moment the event reports below.
  EXPECT_EQ(data(), DateText::format(kStart + seconds(20) + minutes(5)));
  EXPECT_FALSE(takes_presses());
  EXPECT_FALSE(animated());
  EXPECT_EQ(label(), "0:05:00");
  const auto taken = events("gift");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0]["coins"], 150);
  EXPECT_EQ(taken[0]["next_ready"], "2026-10-31T20:05:20Z");
}

TEST_F(TimedGift, AGiftLeftUncollectedWhenTheGameClosesIsStillThereAtTheNextLaunch) {
  launch();
  press("GiftButton");
  ASSERT_TRUE(popup_shown());
  // The game ends with the popup up; the next launch builds the start scene afresh.
  launch();
  EXPECT_EQ(label(), "Ready");
  EXPECT_TRUE(takes_presses());
  EXPECT_FALSE(game.store.has_key("datacof"));
  EXPECT_EQ(reminder_at(), std::nullopt);
  EXPECT_TRUE(events("gift").empty());

  press("GiftButton");
  press("CollectButton");
  EXPECT_EQ(balance(), 150);
  // Still the first wait of five minutes: the popup that was left open did not count as a step in
  // the doubling.
  EXPECT_FLOAT_EQ(datacof(), 5);
}

TEST_F(TimedGift, EachGiftDoublesTheWaitUpToTwelveHoursAndTheReminderFiresWhenItEnds) {
  launch();
  // Minutes. After 640 the double would be 1280, so the cap of 720 (12 hours) takes over and then
  // stays.
  const float expected[] = {5, 10, 20, 40, 80, 160, 320, 640, 720, 720};
  for (float wait : expected) {
    SCOPED_TRACE(wait);
    ASSERT_EQ(label(), "Ready");
    // The clock does not move between the two taps, so the moment of collecting is also this one.
    const engine::UtcTime taken_at = clock.now;
    press("GiftButton");
    press("CollectButton");
    EXPECT_FLOAT_EQ(datacof(), wait);
    const auto due = taken_at + seconds(static_cast<long long>(wait * 60));
    EXPECT_EQ(data(), DateText::format(due));
    EXPECT_EQ(reminder_at(), due) << "the reminder is for exactly the wait just stored";
    // To the moment the gift is ready again.
    clock.now = due;
    // The clock stands exactly at the due moment, and the next pass asserts Ready, so the end of
    // the wait itself already counts as ready.
    step();
  }
  // Every gift pays the same 150, however long the wait before it.
  EXPECT_EQ(balance(), 150 * 10);
  EXPECT_EQ(events("gift").size(), 10u);
}

TEST_F(TimedGift, TheLabelCountsDownEverySecondAndTheFrameThatReachesTheMomentShowsReady) {
  launch();
  press("GiftButton");
  press("CollectButton");
  const engine::UtcTime due = kStart + minutes(5);

  // One second of wall time a frame: every label from 0:05:00 down to the last second.
  std::vector<std::string> shown{label()};
  // Stops one second short of the due moment. The label taken before the loop shows 300 s and 299
  // steps follow, which makes 300 labels ending at one second.
  while (clock.now + seconds(1) < due) {
    clock.now += seconds(1);
    step();
    EXPECT_FALSE(takes_presses()) << label();
    shown.push_back(label());
  }
  ASSERT_EQ(shown.size(), 300u);
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], DateText::time_left(300 - static_cast<long long>(i)));
  EXPECT_EQ(shown.back(), "0:00:01");

  clock.now = due;
  step();
  EXPECT_EQ(label(), "Ready") << "never a 0:00:00 first";
  EXPECT_TRUE(takes_presses());
  EXPECT_TRUE(animated());
}

TEST_F(TimedGift, OneReadyPeriodPaysOnceHoweverManyClicksReachTheGift) {
  launch();
  // Two clicks in one frame (a pointer and a key together) reach Click twice.
  gift().Click();
  // The first call has already opened the popup, so this one must not open or pay a second.
  gift().Click();
  press("GiftButton");  // the button no longer takes presses
  press("CollectButton");
  gift().Click();  // after collecting, while it waits
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(balance(), 150);
  EXPECT_FLOAT_EQ(datacof(), 5);
  EXPECT_EQ(events("gift").size(), 1u);
  // One payment also means one reminder scheduled, not one for each click.
  EXPECT_EQ(events("notification").size(), 1u);
}

TEST_F(TimedGift, TheBackKeyCollectsThePopupSoAGiftTakenIsNeverLost) {
  launch();
  press("GiftButton");
  world.input().begin_frame();
  // With the popup open the key goes to it and collects as the button would, and the start scene
  // stays loaded.
  world.input().press_key(engine::Key::Escape);
  world.step();
  world.input().release_key(engine::Key::Escape);
  step();
  EXPECT_EQ(balance(), 150);
  EXPECT_FALSE(popup_shown());
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);
}

TEST_F(TimedGift, TheWaitGoesOnAcrossLaunchesButNeverBeyondTheStoredWait) {
  struct Case {
    const char* what;
    float stored_wait;        // NaN: none stored
    long long ahead_minutes;  // how far ahead `data` lies at launch
    long long expect_left_seconds;
  };
  // The stored wait caps the time left: 25 minutes ahead is under 40 and stands, while a day and
  // 25 minutes is cut to 40. With no wait stored the longest one, 720 minutes, is the cap, so 2000
  // becomes 720.
  const Case cases[] = {
      {"a wait that goes on after a restart", 40, 25, 25 * 60},
      {"the clock put back by a day", 40, 24 * 60 + 25, 40 * 60},
      {"a moment ahead with no wait stored", std::numeric_limits<float>::quiet_NaN(), 2000,
       720 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Physics its_physics;
    engine::UiSystem its_ui;
    // A new world for each case keeps one case's stored values out of the next. The clock is
    // shared but never moved here.
    GameWorld fresh;
    fresh.world.set_wall_clock(clock);
    fresh.world.add_system(its_ui);
    fresh.world.add_system(its_physics);
    fresh.world.services().provide(its_physics);
    scenes::register_scenes(fresh.world);
    // NaN is unequal even to itself, so only isnan can recognise the case that stores no wait.
    if (!std::isnan(c.stored_wait))
      fresh.store.set_float("datacof", c.stored_wait);
    fresh.store.set_string("data", DateText::format(kStart + minutes(c.ahead_minutes)));
    fresh.world.load_scene(scenes::kStartScene);
    fresh.world.step();
    EXPECT_EQ(fresh.world.find("GiftLabel")->get<engine::UiText>()->text,
              DateText::time_left(c.expect_left_seconds));
    // The shortened moment is also written back to the store, so the cut is not just a matter of
    // the label.
    EXPECT_EQ(fresh.store.get_string("data"),
              DateText::format(kStart + seconds(c.expect_left_seconds)));
  }
}

TEST_F(TimedGift, AStoredWaitThatIsNotAPositiveNumberStartsTheDoublingAgain) {
  // NaN needs its own case because it fails every ordering comparison, so a test for `<= 0` alone
  // would let it through.
  for (float stored : {-40.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(stored);
    game.store.set_float("datacof", stored);
    // Set anew in each pass: the pass before left a moment five minutes ahead, and the gift would
    // not be ready to click.
    game.store.set_string("data", std::string(DateText::kZeroDate));
    launch();
    gift().Click();
    press("CollectButton");
    EXPECT_FLOAT_EQ(datacof(), 5);
    EXPECT_EQ(data(), DateText::format(clock.now + minutes(5)));
  }
}

TEST(GiftTimeLeft, WritesHoursMinutesAndSecondsWithoutALeadingZeroHour) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // The values sit on the edges where a minute or an hour rolls over: 3599 is 59 * 60 + 59 and
  // 3600 the first full hour. 43200 is the longest wait, and a negative time left is written as
  // zero.
  for (const Case& c : {Case{0, "0:00:00"}, Case{59, "0:00:59"}, Case{300, "0:05:00"},
                        Case{3599, "0:59:59"}, Case{3600, "1:00:00"}, Case{43200, "12:00:00"},
                        Case{86399, "23:59:59"}, Case{-5, "0:00:00"}}) {
    EXPECT_EQ(DateText::time_left(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace po
