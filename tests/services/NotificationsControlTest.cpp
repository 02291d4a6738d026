/*
 * Checks how the notifications controller works with a reminder service, a preference store and a
 * clock moved by hand. Each launch() builds a new world on those same members, loads the start
 * scene and steps one frame, so a second call plays a later launch that finds what the first one
 * left behind. Identifiers go from the service into the store under the gift or the spin key, and
 * the next launch reads them back to remove a reminder that was already delivered. Results are
 * read from the service, the store and the world's event log, which holds one JSON object per
 * line.
 */
#include "services/NotificationsControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryNotifications.h"
#include "platform/MemoryPreferenceStore.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"

namespace po {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = Notifications::Status;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Eight in the evening on the last day of a month, so a reminder set 1430 minutes ahead falls in
// the next month, at 2026-11-01T19:50:00Z.
const engine::UtcTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + hours(20)};
// Store keys that hold the identifier of the latest gift reminder and the latest wheel reminder.
constexpr char kGift[] = "notifications_gift_id";
constexpr char kSpin[] = "notifications_spin_id";

// Time stands still until a test assigns now, which is what makes the expected moments exact to
// the second.
class HandClock final : public engine::WallClock {
 public:
  engine::UtcTime now_utc() const override { return now; }
  engine::UtcTime now = kStart;
};

// What outlives a launch: the store, the reminder service (the desktop keeps its schedule) and
// the wall clock. Each launch is a fresh world whose start scene holds the notifications object.
class NotificationsControlTest : public ::testing::Test {
 protected:
  struct Launch {
    // The order matters: event_log writes into events and the world holds a pointer to event_log,
    // so the world is declared last and destroyed first.
    std::ostringstream events;
    engine::EventLog event_log{events};
    engine::World world;
  };

  // Returns a pointer so that the Launch keeps its address, which the world relies on for its
  // event log. The services have to be provided before the scene is loaded and stepped, because
  // the controller uses them in its first frame.
  std::unique_ptr<Launch> launch(bool with_service = true) {
    auto l = std::make_unique<Launch>();
    l->world.set_wall_clock(clock);
    l->world.set_event_log(&l->event_log);
    l->world.services().provide<PreferenceStore>(store);
    l->world.services().provide<DebugLog>(log);
    if (with_service)
      l->world.services().provide<Notifications>(reminders);
    l->world.register_scene(kStartScene, [](engine::World& w) {
      engine::Object& o = w.create_object("Notifications");
      o.set_tag(std::string(name_of(TagsEnum::Notifications)));
      o.add<NotificationsControl>();
    });
    l->world.register_scene(kPlayScene, [](engine::World& w) { w.create_object("play"); });
    l->world.load_scene(kStartScene);
    l->world.step();
    return l;
  }
  static NotificationsControl& control(Launch& l) {
    return *l.world.find_first<NotificationsControl>();
  }
  // The events so far, without their frame.
  static std::vector<nlohmann::json> events(const Launch& l) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(l.events.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json event = nlohmann::json::parse(line);
      // The frame number depends on how many steps a test has run; without it, whole events can be
      // compared.
      event.erase("frame");
      if (event["event"] == "notification")
        out.push_back(event);
    }
    return out;
  }
  static nlohmann::json event(int id, const char* stage, const char* at) {
    return {{"event", "notification"}, {"id", id}, {"stage", stage}, {"at", at}};
  }

  HandClock clock;
  MemoryPreferenceStore store;
  MemoryDebugLog log;
  // Asks the fixture for the time on each call, so moving clock.now moves the service's time as
  // well.
  MemoryNotifications reminders{[this] { return clock.now; }};
};

TEST_F(NotificationsControlTest, AFirstLaunchCancelsNothingAndRegistersTheChannelOnce) {
  auto first = launch();
  // The start scene loads again later: its copy goes, and the start steps do not run again.
  first->world.load_scene(kPlayScene);
  first->world.step();
  first->world.load_scene(kStartScene);
  first->world.step();
  first->world.step();

  EXPECT_EQ(first->world.find_all<NotificationsControl>().size(), 1u);
  ASSERT_EQ(reminders.channels().size(), 1u);
  const Notifications::Channel& channel = reminders.channels()[0];
  EXPECT_EQ(channel.id, "gift_notifications_pumpkin_orbit");
  EXPECT_EQ(channel.name, "Default Channel");
  EXPECT_EQ(channel.description, "Generic notifications");
  EXPECT_EQ(channel.importance, Notifications::Importance::kDefault);
  EXPECT_FALSE(channel.bypass_do_not_disturb || channel.badge || channel.lights ||
               channel.vibration);
  EXPECT_EQ(channel.lock_screen, Notifications::Visibility::kPrivate);
  EXPECT_FALSE(store.has_key(kGift));
  EXPECT_FALSE(store.has_key(kSpin));
  EXPECT_THAT(events(*first), IsEmpty());
}

TEST_F(NotificationsControlTest, ARecordNamesBothIconsAndItsMomentCountsFractionsOfAMinute) {
  auto l = launch();
  struct Case {
    double minutes;
    seconds later;
  };
  // 1430 minutes are 23 hours and 50 minutes, half a minute is 30 seconds and 2.0 / 60 of a minute
  // is 2 seconds. Cutting the delay to whole minutes would turn the last two into no delay at all.
  const Case cases[] = {
      {1430, hours(23) + minutes(50)}, {0.5, seconds(30)}, {2.0 / 60, seconds(2)}};
  for (const Case& c : cases) {
    control(*l).AddNotifications(c.minutes, "Gift!", "Take it", kGift);
    // Each pass overwrites the identifier under the same key, so this is the reminder that was
    // just added.
    const int id = store.get_int(kGift);
    const Notifications::Record& record = reminders.reminders().at(id).record;
    EXPECT_EQ(record.fire_time, kStart + c.later) << c.minutes;
    EXPECT_EQ(record.title, "Gift!");
    EXPECT_EQ(record.text, "Take it");
    EXPECT_EQ(record.small_icon, "icon_0");
    EXPECT_EQ(record.large_icon, "icon_1");
    EXPECT_EQ(reminders.reminders().at(id).channel, "gift_notifications_pumpkin_orbit");
  }
  EXPECT_EQ(events(*l)[0], event(1, "scheduled", "2026-11-01T19:50:00Z"));
}

TEST_F(NotificationsControlTest, TheNextLaunchRemovesADeliveredReminderAndKeepsAPendingOne) {
  {
    auto l = launch();
    control(*l).AddNotifications(60, "Gift", "ready", kGift);
    control(*l).AddNotifications(1440, "Wheel", "ready", kSpin);
  }
  clock.now = kStart + hours(2);  // the gift fired while the game was closed
  // It is 22:00 now. The gift was due at 21:00 and is delivered; the wheel is due at 20:00 the
  // next day and is still pending, so the start removes the gift alone. The cancelled event
  // carries the reminder's own moment, not the time of the removal.
  auto next = launch();

  EXPECT_EQ(reminders.status(store.get_int(kGift)), Status::kUnavailable);
  EXPECT_EQ(reminders.status(store.get_int(kSpin)), Status::kScheduled);
  EXPECT_THAT(events(*next), ElementsAre(event(1, "cancelled", "2026-10-31T21:00:00Z")));

  // Exactly the wheel's due time, 1440 minutes after it was set: a reminder counts as delivered at
  // its moment, not just after it.
  clock.now = kStart + hours(24);
  next->world.step();
  EXPECT_THAT(events(*next), ElementsAre(event(1, "cancelled", "2026-10-31T21:00:00Z"),
                                         event(2, "delivered", "2026-11-01T20:00:00Z")));
}

TEST_F(NotificationsControlTest, OnlyTheLatestIdentifierUnderAKeyIsLookedAtWhenTheGameStarts) {
  {
    auto l = launch();
    control(*l).AddNotifications(1, "Gift", "ready", kGift);
    clock.now = kStart + minutes(5);
    l->world.step();  // the first gift reminder is shown while the game runs
    // Counted from 20:05, 600 minutes end at 06:05 the next day. Identifier 2 replaces 1 in the
    // store, so the next launch finds a pending reminder there and removes nothing.
    control(*l).AddNotifications(600, "Gift", "ready", kGift);
    EXPECT_THAT(events(*l), ElementsAre(event(1, "scheduled", "2026-10-31T20:01:00Z"),
                                        event(1, "delivered", "2026-10-31T20:01:00Z"),
                                        event(2, "scheduled", "2026-11-01T06:05:00Z")));
  }
  auto next = launch();
  EXPECT_EQ(store.get_int(kGift), 2);
  EXPECT_EQ(reminders.status(1), Status::kDelivered) << "replaced, so never removed by the game";
  EXPECT_EQ(reminders.status(2), Status::kScheduled);
  EXPECT_THAT(events(*next), IsEmpty());
}

TEST_F(NotificationsControlTest, SwitchingRemindersOffCancelsThemAllAndSchedulesNoneUntilOn) {
  auto l = launch();
  control(*l).AddNotifications(60, "Gift", "ready", kGift);
  control(*l).AddNotifications(90, "Wheel", "ready", kSpin);
  control(*l).SetEnabled(false);
  // Refused while reminders are off: the service answers 0 and no event is written for it.
  control(*l).AddNotifications(30, "Gift", "ready", kGift);

  EXPECT_EQ(store.get_int(kGift), 0) << "the service's answer is stored whatever it is";
  EXPECT_EQ(reminders.status(2), Status::kUnavailable);
  EXPECT_THAT(events(*l), ElementsAre(event(1, "scheduled", "2026-10-31T21:00:00Z"),
                                      event(2, "scheduled", "2026-10-31T21:30:00Z"),
                                      event(1, "cancelled", "2026-10-31T21:00:00Z"),
                                      event(2, "cancelled", "2026-10-31T21:30:00Z")));
  control(*l).SetEnabled(true);
  control(*l).AddNotifications(30, "Gift", "ready", kGift);
  // The refused call used up no identifier, so after 1 and 2 the next accepted reminder is 3.
  EXPECT_EQ(store.get_int(kGift), 3);
}

TEST_F(NotificationsControlTest, WithoutAServiceEveryCallDoesNothingAndTheIosOnesNeverDo) {
  auto l = launch(/*with_service=*/false);
  control(*l).AddNotifications(60, "Gift", "ready", kGift);
  control(*l).SetEnabled(false);
  l->world.step();
  // The iOS call is tried with a service present, so that its doing nothing cannot be put down to
  // a missing one.
  auto with = launch();
  control(*with).AddNotificationsIOS(60, "Gift", "ready", kSpin);

  EXPECT_EQ(control(*l).platform, nullptr);
  EXPECT_FALSE(store.has_key(kGift));
  EXPECT_FALSE(store.has_key(kSpin));
  EXPECT_THAT(reminders.reminders(), IsEmpty());
  EXPECT_THAT(events(*l), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

}  // namespace
}  // namespace po
