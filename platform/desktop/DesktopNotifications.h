#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/MemoryNotifications.h"
#include "platform/Notifications.h"
#include "platform/SqliteFile.h"

struct sqlite3;

namespace po {

// How a helper program ended: its exit status (-1 when it could not be started or was killed)
// and what it wrote to its standard output.
struct CommandResult {
  int status = -1;
  std::string out;
};
// Runs a program from an argument vector: the first entry is looked up on PATH, no shell is
// involved and no argument is interpreted.
using CommandRunner = std::function<CommandResult(const std::vector<std::string>& argv)>;
// The runner of the game: posix_spawnp with standard input and errors on /dev/null.
CommandResult run_command(const std::vector<std::string>& argv);

struct DesktopNotificationsDef {
  // The reminders' own file, e.g. `<data dir>/reminders.sqlite3`.
  std::filesystem::path path;
  // The icon shown with every reminder: a themed icon name or a file path.
  std::string icon;
  // The application name the desktop shows.
  std::string app_name = "Pumpkin Orbit";
  // What the desktop offers; desktop_probe() reads it from the environment.
  bool session_bus = false;
  bool user_systemd = false;
  CommandRunner run = run_command;
};

// Fills session_bus and user_systemd from the environment: a session bus address or socket,
// and the user's service manager's private socket.
void desktop_probe(DesktopNotificationsDef& def);

// Reminders on a desktop. The book of reminders lives in an SQLite file with the durability of
// SqliteFile (each change is one transaction, in the log when the call returns; a damaged file
// is moved aside; a read-only file is read and never written; without a usable file this
// launch's reminders live in memory). Statuses come from the wall clock alone.
//
// Showing them: each reminder gets a transient timer of the user's systemd when it is
// scheduled (`systemd-run --user --on-calendar=...`), whose command sends it to the desktop's
// notification service over the session bus with `busctl`, so it appears even while the game
// is closed; cancelling stops the timer. A reminder without a timer (no user systemd, or its
// moment already passed) is sent by the game itself when its moment comes while it runs. Every
// program runs on a worker thread from an argument vector, never through a shell; the game's
// frames never wait for one. Without a session bus or a user systemd the reminders are still
// kept, and the debug log says once what will not be shown.
class DesktopNotifications final : public Notifications {
 public:
  static constexpr std::int32_t kApplicationId = 0x504F6E74;  // "POnt"
  static constexpr int kSchemaVersion = 1;

  // `log` must outlive the service; `utc_now` is the wall clock statuses are judged by.
  DesktopNotifications(DesktopNotificationsDef def, DebugLog& log, UtcClock utc_now);
  // Waits for the programs already started or queued (stopping a timer must not be lost).
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void register_channel(const Channel& channel) override;
  int send(const Record& record, std::string_view channel_id) override;
  Status status(int id) const override;
  std::optional<std::chrono::sys_seconds> fire_time(int id) const override;
  void cancel(int id) override;
  std::vector<int> set_enabled(bool on) override;
  bool enabled() const override { return book_.enabled(); }
  std::vector<Delivered> poll() override;

  // For tests: blocks until the worker has run everything queued, then takes its results in.
  void wait_idle();
  bool is_persistent() const { return file_.is_persistent(); }

  // The systemd unit of a reminder: the game's prefix, a mark of the data file (two data
  // folders never share units) and the identifier.
  std::string unit_name(int id) const;
  // The argument vectors the worker runs. Texts go in as single arguments; the one character
  // the service manager expands in a command, `$`, is doubled so it reaches busctl as typed.
  std::vector<std::string> timer_argv(int id, const Record& record) const;
  std::vector<std::string> stop_timer_argv(int id) const;
  std::vector<std::string> notify_argv(const Record& record) const;
  static std::vector<std::string> close_argv(std::uint32_t shown_id);

 private:
  enum class JobKind { kArmTimer, kStopTimer, kShow, kClose };
  struct Job {
    JobKind kind;
    int id = 0;
    std::vector<std::string> argv;
  };
  struct Done {
    Job job;
    CommandResult result;
  };

  SqliteFile::OpenResult load(sqlite3* db);
  // `timer`: a user timer is being made for it.
  void save_new(int id, const MemoryNotifications::Reminder& reminder, bool timer);
  // The timer could not be made: the game shows the reminder when it runs at its moment.
  void save_no_timer(int id);
  void save_cancelled(int id);
  // Stops the timer and closes the shown notification of a reminder just cancelled.
  void withdraw(int id);
  void queue(Job job);
  void work();
  // Takes the worker's results in on the main thread: logs and remembers what happened.
  void take_results();
  void say_once(bool& said, const std::string& line);

  // Set at construction.
  DesktopNotificationsDef def_;
  DebugLog& log_;
  UtcClock utc_now_;
  std::string file_mark_;
  MemoryNotifications book_;
  // Declared before the statements, which must go first.
  SqliteFile file_;
  SqliteFile::Statement insert_;
  SqliteFile::Statement mark_cancelled_;
  SqliteFile::Statement mark_no_timer_;
  // Reminders read from the file while it opens, and whether some rows could not be read.
  std::map<int, MemoryNotifications::Reminder> loading_;
  std::map<int, bool> loading_timers_;
  int unreadable_ = 0;

  // Main thread only.
  std::map<int, bool> timer_armed_;
  std::map<int, std::uint32_t> shown_;
  bool said_no_bus_ = false;
  bool said_no_systemd_ = false;
  bool said_timer_failed_ = false;
  bool said_show_failed_ = false;

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  bool busy_ = false;
  bool stopping_ = false;
  // Started last, joined first.
  std::thread worker_;
};

}  // namespace po
