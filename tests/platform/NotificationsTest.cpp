/*
 * Checks two keepers of timed reminders against a clock that the tests set: one held in memory,
 * and the desktop one, which stores reminders in an SQLite file and has them shown through
 * systemd-run timers or busctl. The desktop fixture replaces the starting of programs with a
 * function that records each argument vector on the provider's worker, so a test must let the
 * worker go idle before it reads the record. Opening a second provider over the same file plays a
 * relaunch of the game. The last test starts real programs through run_command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MemoryDebugLog.h"
#include "platform/MemoryNotifications.h"
#include "platform/ScratchDirectory.h"
#include "platform/desktop/DesktopNotifications.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Status = Notifications::Status;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_seconds;

const sys_seconds kStart = std::chrono::floor<seconds>(test::fixed_utc_now());  // 22:30 UTC

Notifications::Record reminder_at(sys_seconds when, std::string title = "Gift",
                                  std::string text = "Your gift is ready") {
  return {.title = std::move(title),
          .text = std::move(text),
          .small_icon = "icon_0",
          .large_icon = "icon_1",
          .fire_time = when};
}

TEST(MemoryNotifications, StatusFollowsTheClockAndCancelledOrUnknownIdsAreUnavailable) {
  sys_seconds now = kStart;
  // The clock captures `now` by reference, so assigning to `now` moves the book's time without
  // rebuilding it.
  MemoryNotifications book([&now] { return now; });
  const int due = book.send(reminder_at(kStart + minutes(10)), "c");
  const int gone = book.send(reminder_at(kStart + minutes(5)), "c");
  book.cancel(gone);

  struct Case {
    minutes later;
    int id;
    Status status;
  };
  // The moment itself counts as delivered: a reminder for +10 is scheduled at +9 and delivered at
  // +10. The ids 0, 99 and -1 were not handed out by this book, and they read the same as a
  // cancelled one.
  const Case cases[] = {
      {minutes(0), due, Status::kScheduled},    {minutes(9), due, Status::kScheduled},
      {minutes(10), due, Status::kDelivered},   {minutes(600), due, Status::kDelivered},
      {minutes(0), gone, Status::kUnavailable}, {minutes(9), 0, Status::kUnavailable},
      {minutes(9), 99, Status::kUnavailable},   {minutes(9), -1, Status::kUnavailable},
  };
  for (const Case& c : cases) {
    now = kStart + c.later;
    EXPECT_EQ(book.status(c.id), c.status) << "id " << c.id << " at +" << c.later.count();
  }
  EXPECT_EQ(gone, due + 1) << "identifiers count up from 1";
  EXPECT_EQ(due, 1);
}

TEST(MemoryNotifications, PollTellsOfEachReminderOnceOldestFirstAndNotOfCancelledOnes) {
  sys_seconds now = kStart;
  MemoryNotifications book([&now] { return now; });
  const int late = book.send(reminder_at(kStart + minutes(3)), "c");
  const int early = book.send(reminder_at(kStart + minutes(1)), "c");
  const int cancelled = book.send(reminder_at(kStart + minutes(2)), "c");
  book.cancel(cancelled);

  EXPECT_THAT(book.poll(), IsEmpty());
  // The clock jumps past all three moments at once, so one poll has to order them by fire time:
  // the reminder for +1 comes before the one for +3, although it was sent second.
  now = kStart + minutes(5);
  std::vector<int> told;
  for (const auto& d : book.poll()) told.push_back(d.id);
  EXPECT_THAT(told, ElementsAre(early, late));
  EXPECT_THAT(book.poll(), IsEmpty());
}

TEST(MemoryNotifications, SwitchingOffCancelsEverythingAndSchedulesNothingUntilOn) {
  sys_seconds now = kStart;
  MemoryNotifications book([&now] { return now; });
  const int a = book.send(reminder_at(kStart + minutes(1)), "c");
  const int b = book.send(reminder_at(kStart + minutes(2)), "c");
  now = kStart + minutes(1);  // a has been shown, b is pending: both go

  EXPECT_THAT(book.set_enabled(false), ElementsAre(a, b));
  EXPECT_EQ(book.status(a), Status::kUnavailable);
  EXPECT_EQ(book.status(b), Status::kUnavailable);
  // A send while switched off gives 0 instead of an id and uses up no number, which is why the
  // next accepted reminder gets b + 1, that is 3.
  EXPECT_EQ(book.send(reminder_at(kStart + minutes(9)), "c"), 0);
  EXPECT_THAT(book.set_enabled(true), IsEmpty());
  EXPECT_EQ(book.send(reminder_at(kStart + minutes(9)), "c"), b + 1) << "never a reused id";
}

// The desktop provider with a stand-in for the programs it runs: each argument vector is
// recorded and answered by `answer`.
class DesktopNotificationsTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "reminders.sqlite3"; }

  // Each call makes a new provider over the same file, so a test that calls it again after the
  // first provider is gone sees what was stored. The two flags stand for what the desktop session
  // offers.
  std::unique_ptr<DesktopNotifications> open(bool bus = true, bool systemd = true) {
    DesktopNotificationsDef def{.path = file(),
                                .icon = "org.pumpkinorbit.PumpkinOrbit",
                                .session_bus = bus,
                                .user_systemd = systemd,
                                .run = [this](const std::vector<std::string>& argv) {
                                  // The worker calls this while the test thread may be reading
                                  // `runs_`, hence the lock. `answer` runs with the lock held, so
                                  // it must not call `runs` or `programs`, which take the same
                                  // mutex.
                                  std::lock_guard lock(mutex_);
                                  runs_.push_back(argv);
                                  return answer(argv);
                                }};
    return std::make_unique<DesktopNotifications>(std::move(def), log_, [this] { return now_; });
  }

  // The programs run so far, by their first argument and verb, after the worker is done.
  std::vector<std::vector<std::string>> runs(DesktopNotifications& reminders) {
    // The lock alone would not be enough: commands still queued would be absent from the copy.
    // Waiting first makes the list complete for everything asked for so far.
    reminders.wait_idle();
    std::lock_guard lock(mutex_);
    return runs_;
  }
  // The verb's place follows from the fixed options before it. For busctl, "--user", "--", "call",
  // destination, path and interface fill 1 to 6, so the method is at 7; for systemctl, "--user"
  // and "--quiet" put the verb at 3. A change to those options must be matched here.
  static std::string program(const std::vector<std::string>& argv) {
    if (argv[0] == "busctl")
      return "busctl " + argv[7];
    if (argv[0] == "systemctl")
      return "systemctl " + argv[3];
    return argv[0];
  }
  std::vector<std::string> programs(DesktopNotifications& reminders) {
    std::vector<std::string> out;
    for (const auto& argv : runs(reminders)) out.push_back(program(argv));
    return out;
  }

  void at(minutes later) { now_ = std::chrono::system_clock::time_point(kStart + later); }

  // By default every program succeeds, and busctl prints a reply the way it does for an unsigned
  // number: the type letter u, then the value. The 7 is the identifier the tray gives to a
  // notification. A test that needs failures replaces this function before it opens the provider.
  std::function<CommandResult(const std::vector<std::string>&)> answer =
      [](const std::vector<std::string>& argv) {
        return CommandResult{0, argv[0] == "busctl" ? "u 7\n" : ""};
      };
  test::ScratchDirectory dir_;
  MemoryDebugLog log_;
  std::chrono::system_clock::time_point now_{kStart};
  std::mutex mutex_;
  // Grows across all providers opened in one test, so a test that looks only at what happens after
  // a relaunch clears it first.
  std::vector<std::vector<std::string>> runs_;
};

TEST_F(DesktopNotificationsTest, TheTimerCommandIsAnArgumentVectorThatPassesTextsAsTheyAre) {
  auto reminders = open();
  // Texts a shell, an option parser or the service manager would each make something of.
  const std::string title = "--help; rm -rf ~ `id` \"$HOME\" ${USER} %n";
  const std::string text = "line one\nline two $$";
  const int id = reminders->send(reminder_at(kStart + minutes(1430), title, text), "c");

  const auto all = runs(*reminders);
  ASSERT_EQ(all.size(), 1u);
  const std::string unit = reminders->unit_name(id);
  EXPECT_THAT(unit, ::testing::MatchesRegex("pumpkin-orbit-reminder-[0-9a-f]{8}-1"));
  // systemd-run expands $ in the command it is given and turns $$ into one, so each $ is doubled
  // here: the $$ that ends the text becomes $$$$. The percent sign stays single. The first "--"
  // ends the options of systemd-run and the second those of busctl. The signature reads as name,
  // replaced id, icon, title, text, then an empty action list, an empty hint map and the timeout,
  // which accounts for "0", "0" and "-1".
  EXPECT_THAT(
      all[0],
      ElementsAre("systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                  // 22:30 plus 23 h 50 min, as one UTC calendar moment.
                  "--on-calendar=2026-12-23 22:20:00 UTC", "--timer-property=AccuracySec=1s",
                  "--timer-property=RemainAfterElapse=no", "--", "busctl", "--user", "--", "call",
                  "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  "org.freedesktop.Notifications", "Notify", "susssasa{sv}i", "Pumpkin Orbit", "0",
                  "org.pumpkinorbit.PumpkinOrbit", "--help; rm -rf ~ `id` \"$$HOME\" $${USER} %n",
                  "line one\nline two $$$$", "0", "0", "-1"));
  // Shown by the game itself nothing is doubled: busctl gets the texts word for word.
  const auto shown = reminders->notify_argv(reminder_at(kStart, title, text));
  // The title is at 12 because the call takes 0 to 7, the signature 8, and the application name,
  // replaced id and icon 9 to 11.
  EXPECT_EQ(shown[12], title);
  EXPECT_EQ(shown[13], text);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(DesktopNotificationsTest, CancellingStopsTheTimerAndClosesWhatTheGameShowed) {
  auto reminders = open();
  const int timed = reminders->send(reminder_at(kStart + minutes(5)), "c");
  // Its moment already passed: no calendar event, the game shows it on the next poll.
  const int now_due = reminders->send(reminder_at(kStart - minutes(1)), "c");
  // Only the future reminder asked for a timer. The overdue one has started no program yet, since
  // it waits for a poll.
  EXPECT_THAT(programs(*reminders), ElementsAre("systemd-run"));

  ASSERT_EQ(reminders->poll().size(), 1u);
  EXPECT_THAT(programs(*reminders), ElementsAre("systemd-run", "busctl Notify"));
  // Calling `programs` above waited for the worker, so busctl's reply has arrived when this poll
  // looks for it. The close at the end needs that number.
  reminders->poll();  // takes in the tray's identifier, 7

  at(minutes(6));
  EXPECT_EQ(reminders->poll().size(), 1u) << "the timer shows it; the game only tells of it";
  reminders->cancel(timed);
  reminders->cancel(now_due);
  reminders->cancel(now_due);  // a second cancel finds nothing to do
  const auto all = runs(*reminders);
  // The list also gives the indexes used below: 2 is the stop for `timed`, and 4 is the close that
  // carries the tray's 7. There is no second Notify, because the poll at +6 left the showing to
  // the timer.
  EXPECT_THAT(programs(*reminders), ElementsAre("systemd-run", "busctl Notify", "systemctl stop",
                                                "systemctl stop", "busctl CloseNotification"));
  const std::string unit = reminders->unit_name(timed);
  // One command stops both units: the timer, so that it does not fire later, and the service it
  // starts, in case that is running.
  EXPECT_THAT(all[2], ElementsAre("systemctl", "--user", "--quiet", "stop", "--", unit + ".timer",
                                  unit + ".service"));
  EXPECT_EQ(all[4].back(), "7");
  EXPECT_EQ(reminders->status(timed), Status::kUnavailable);
}

TEST_F(DesktopNotificationsTest, RemindersAndTheirCancellingOutlastTheGameAndIdsGoOnCounting) {
  int pending = 0, shown_while_closed = 0, cancelled = 0;
  {
    // The inner scope destroys this provider before the next one opens the file, so whatever the
    // second one knows has come from disk.
    auto reminders = open();
    EXPECT_TRUE(reminders->is_persistent());
    shown_while_closed = reminders->send(reminder_at(kStart + minutes(10), "Gift"), "gift");
    pending = reminders->send(reminder_at(kStart + minutes(1440), "Wheel"), "gift");
    cancelled = reminders->send(reminder_at(kStart + minutes(20)), "gift");
    reminders->cancel(cancelled);
  }
  // At +60 the reminder for +10 is past and the one for +1440 is still ahead. The cancelled one,
  // for +20, would read as delivered if its cancelling had not been stored.
  at(minutes(60));
  auto reminders = open();
  EXPECT_EQ(reminders->status(shown_while_closed), Status::kDelivered);
  EXPECT_EQ(reminders->status(pending), Status::kScheduled);
  EXPECT_EQ(reminders->status(cancelled), Status::kUnavailable);
  EXPECT_EQ(reminders->fire_time(pending), kStart + minutes(1440));
  // What the desktop showed while the game was closed is not told of again.
  EXPECT_THAT(reminders->poll(), IsEmpty());
  // The cancelled reminder had the highest id, 3, and still counts: the next one gets 4 even after
  // a relaunch. Reusing 3 would let an old id held elsewhere refer to a new reminder.
  EXPECT_EQ(reminders->send(reminder_at(kStart + minutes(90)), "gift"), cancelled + 1);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(DesktopNotificationsTest, AfterARelaunchOnlyAReminderWithoutATimerIsShownByTheGame) {
  int timed = 0, untimed = 0;
  // The second timer cannot be made. The commands run on the reminders' worker, one after
  // another in the order they were asked for, so the second systemd-run is the second
  // reminder's (counted here rather than matched against an id the test thread writes).
  auto timers_asked = std::make_shared<std::atomic<int>>(0);
  answer = [timers_asked](const std::vector<std::string>& argv) {
    // The && stops early for other programs, so only systemd-run calls are counted. The first
    // gives 1 and succeeds, the second gives 2 and fails.
    const bool second = argv[0] == "systemd-run" && ++*timers_asked == 2;
    return CommandResult{second ? 1 : 0, argv[0] == "busctl" ? "u 9\n" : ""};
  };
  {
    auto reminders = open();
    timed = reminders->send(reminder_at(kStart + minutes(30)), "c");
    untimed = reminders->send(reminder_at(kStart + minutes(40)), "c");
    // Both timer commands have to finish here, so that the failure of the second is known before
    // this provider goes away.
    reminders->wait_idle();
  }
  auto reminders = open();
  // Drops the two systemd-run calls of the first provider; what remains afterwards is the work of
  // the second one alone.
  runs_.clear();
  at(minutes(45));
  std::vector<int> told;
  for (const auto& d : reminders->poll()) told.push_back(d.id);
  // Both reminders are past at +45 and both are told of, since telling the game and showing on the
  // desktop are separate: only the one without a timer leads to a Notify.
  EXPECT_THAT(told, ElementsAre(timed, untimed));
  const auto all = runs(*reminders);
  ASSERT_EQ(all.size(), 1u) << "the first one's timer shows it";
  EXPECT_EQ(program(all[0]), "busctl Notify");
  EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr("systemd-run exit 1")));
}

TEST_F(DesktopNotificationsTest, WithoutABusNothingRunsAndTheLogSaysSoOnce) {
  auto reminders = open(/*bus=*/false, /*systemd=*/false);
  const int a = reminders->send(reminder_at(kStart + minutes(1)), "c");
  reminders->send(reminder_at(kStart + minutes(2)), "c");
  at(minutes(3));
  // Even with nothing to show them, due reminders are still told to the game, so code that relies
  // on poll works without a desktop.
  EXPECT_EQ(reminders->poll().size(), 2u);
  reminders->cancel(a);
  reminders->set_enabled(false);

  EXPECT_THAT(runs(*reminders), IsEmpty());
  EXPECT_EQ(reminders->status(a), Status::kUnavailable);
  EXPECT_THAT(log_.lines(), ElementsAre("Reminders: no session bus; reminders are kept but the "
                                        "desktop will not show them"));
}

TEST_F(DesktopNotificationsTest, WithoutATimerTheGameShowsWhatFallsDueWhileItRuns) {
  struct Case {
    const char* name;
    bool systemd;
    // The exit status given to systemd-run; -1 is what run_command returns for a program that
    // could not be started. It plays no part in the first case, where no timer is tried.
    int timer_exit;
    const char* log_has;
  };
  const Case cases[] = {
      {"no user systemd", false, 0, "no user systemd"},
      {"systemd-run fails", true, 1, "systemd-run exit 1"},
      {"systemd-run missing", true, -1, "systemd-run could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder, or the reminders of the case before would be read back and
    // counted again. The previous provider was local to the loop body and is gone by now.
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    log_.clear();
    runs_.clear();
    at(minutes(0));
    answer = [&c](const std::vector<std::string>& argv) {
      if (argv[0] == "systemd-run")
        return CommandResult{c.timer_exit, ""};
      return CommandResult{0, "u 3\n"};
    };
    auto reminders = open(true, c.systemd);
    reminders->send(reminder_at(kStart + minutes(1)), "c");
    reminders->send(reminder_at(kStart + minutes(2)), "c");
    // The result of systemd-run arrives on the worker. Until it is in, the provider cannot know
    // that it has to show the reminders itself.
    reminders->wait_idle();
    EXPECT_THAT(reminders->poll(), IsEmpty());
    at(minutes(2));
    EXPECT_EQ(reminders->poll().size(), 2u);

    std::vector<std::string> shown;
    // Attempts to make a timer differ between the cases, so they are left out and only what was
    // shown is compared.
    for (const std::string& p : programs(*reminders)) {
      if (p != "systemd-run")
        shown.push_back(p);
    }
    EXPECT_THAT(shown, ElementsAre("busctl Notify", "busctl Notify"));
    // Two reminders were sent, yet one line is expected: the reason is logged once, not per
    // reminder.
    EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr(c.log_has)));
  }
}

TEST_F(DesktopNotificationsTest, SwitchingOffCancelsOnDiskAndStopsEveryTimer) {
  int a = 0, b = 0;
  {
    auto reminders = open();
    a = reminders->send(reminder_at(kStart + minutes(5)), "c");
    b = reminders->send(reminder_at(kStart + minutes(50)), "c");
    EXPECT_THAT(reminders->set_enabled(false), ElementsAre(a, b));
    EXPECT_EQ(reminders->send(reminder_at(kStart + minutes(5)), "c"), 0);
    // Two timers made and two stopped: the send refused in between adds no third systemd-run.
    // Reading the list also waits until the stops have run.
    EXPECT_THAT(programs(*reminders),
                ElementsAre("systemd-run", "systemd-run", "systemctl stop", "systemctl stop"));
  }
  auto reminders = open();
  EXPECT_EQ(reminders->status(a), Status::kUnavailable);
  EXPECT_EQ(reminders->status(b), Status::kUnavailable);
}

TEST_F(DesktopNotificationsTest, ADamagedFileIsMovedAsideAndUnreadableRowsAreUndetermined) {
  // This text is not an SQLite database, so the provider has to set it aside and start a new file
  // under the same name, which then takes the reminder with id 1.
  test::write_bytes(file(), "not a database");
  {
    auto reminders = open();
    EXPECT_TRUE(reminders->is_persistent());
    EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("Reminder file reminders.sqlite3"),
                                                HasSubstr("moved it to"))));
    reminders->send(reminder_at(kStart + minutes(5)), "c");
  }
  // The suffix is the fixture's clock at the time of opening, 22 December 2026 at 22:30:00 UTC,
  // written without separators. The old bytes must be unchanged.
  EXPECT_EQ(test::read_bytes(dir_.path() / "reminders.sqlite3.damaged-20261222T223000Z"),
            "not a database");

  // Rows are added behind the provider's back, after it has closed the file. Row 2 has the word
  // 'soon' where the time belongs and cannot be read; row 3 has 1, a moment long past.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO reminders VALUES (2, 'c', 't', 'x', 'i', 'i', 'soon', 0, 0);"
                         "INSERT INTO reminders VALUES (3, 'c', 't', 'x', 'i', 'i', 1, 0, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Forgets the line about the file moved aside, so that the last check sees only what the next
  // opening logs.
  log_.clear();
  auto reminders = open();
  EXPECT_EQ(reminders->status(1), Status::kScheduled);
  EXPECT_EQ(reminders->status(2), Status::kUndetermined);
  EXPECT_EQ(reminders->status(3), Status::kDelivered);
  EXPECT_EQ(reminders->status(4), Status::kUnavailable);
  // The unreadable row still takes part in the numbering: the highest id on file is 3, so the next
  // is 4.
  EXPECT_EQ(reminders->send(reminder_at(kStart + minutes(5)), "c"), 4) << "2 is never reused";
  EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr("1 unreadable reminders")));
}

TEST(RunCommand, RunsTheProgramWithoutAShellAndReadsItsOutput) {
  // A shell would have expanded $HOME, split at the semicolon and run `id`. Getting the two
  // arguments back unchanged, joined by the format's bar, shows that none of this happened.
  const CommandResult echoed = run_command({"printf", "%s|%s", "$HOME; `id`", "a\"b' c"});
  EXPECT_EQ(echoed.status, 0);
  EXPECT_EQ(echoed.out, "$HOME; `id`|a\"b' c");
  EXPECT_EQ(run_command({"false"}).status, 1);
  EXPECT_EQ(run_command({"pumpkin-orbit-no-such-program"}).status, -1);
  // Status 127 is the shell's convention for a command that was not found, so a program that
  // itself exits with 127 is reported as -1 too. Callers cannot tell the two apart.
  EXPECT_EQ(run_command({"sh", "-c", "exit 127"}).status, -1);
}

}  // namespace
}  // namespace po
