/*
 * Keeps reminders in an SQLite file across launches and has the desktop show them, through a user
 * systemd timer or a direct call on the session bus. An in-memory book settles identifiers and
 * status; the file mirrors it and refills it at construction. Commands go through a queue to one
 * worker thread, which runs them in order and leaves their outcomes in a list under the same
 * mutex. The caller's thread takes the outcomes up in poll(), wait_idle() or the destructor, so
 * the file, the book and the maps of timers and shown reminders are not touched by the worker.
 */
#include "platform/desktop/DesktopNotifications.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/UtcTime.h"

// Handed to posix_spawnp so that a helper inherits the game's environment, where `busctl --user`
// and `systemd-run --user` look for the user's session.
extern char** environ;

namespace po {

namespace {

// SQLite does not enforce the declared column types, so load() checks the type of each value; `id`
// is the exception, since an INTEGER PRIMARY KEY can hold nothing but an integer. `fire_utc`
// counts whole seconds since 1970, and `cancelled` and `timer` are flags.
constexpr char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS reminders ("
    " id INTEGER PRIMARY KEY, channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,"
    " small_icon TEXT NOT NULL, large_icon TEXT NOT NULL, fire_utc INTEGER NOT NULL,"
    " cancelled INTEGER NOT NULL DEFAULT 0, timer INTEGER NOT NULL DEFAULT 0)";
// Replaces the whole row when the id is already there, which also clears an old `cancelled`. The
// parameter numbers are those save_new() binds.
constexpr char kInsert[] =
    "INSERT OR REPLACE INTO reminders"
    " (id, channel, title, body, small_icon, large_icon, fire_utc, cancelled, timer)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)";
constexpr char kMarkCancelled[] = "UPDATE reminders SET cancelled = 1 WHERE id = ?1";
constexpr char kMarkNoTimer[] = "UPDATE reminders SET timer = 0 WHERE id = ?1";
// load() reads these columns by position, so a change of order here has to be made there too.
constexpr char kSelect[] =
    "SELECT id, channel, title, body, small_icon, large_icon, fire_utc, cancelled, timer"
    " FROM reminders";

// Covers one command from its start to the end of its output, not each wait for output.
constexpr auto kCommandTimeout = std::chrono::seconds(10);

constexpr char kBusName[] = "org.freedesktop.Notifications";
constexpr char kBusPath[] = "/org/freedesktop/Notifications";

SqliteFile::Def file_def(std::filesystem::path path) {
  return {.path = std::move(path),
          .application_id = DesktopNotifications::kApplicationId,
          .schema_version = DesktopNotifications::kSchemaVersion,
          .create_tables = kCreateTables,
          .label = "Reminder file",
          .loss = "reminders will not outlast this launch"};
}

// A short mark of the data file, stable across launches (FNV-1a of its absolute path).
std::string mark_of(const std::filesystem::path& path) {
  // When the path cannot be made absolute, the mark is taken of the path as given.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec)
    absolute = path;
  std::uint32_t hash = 2166136261u;
  for (char c : absolute.string()) {
    // Without the cast, a byte above 127 could be sign-extended where char is signed and change
    // the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Eight hex digits and the terminator; %08x keeps leading zeros, so the mark has the same length
  // for any hash.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
  return text;
}

// The service manager expands `$NAME` and `${NAME}` in a command and turns `$$` into `$`.
std::string keep_dollars(std::string_view text) {
  // "costs $5" becomes "costs $$5", which the service manager turns back into "costs $5".
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '$')
      out += '$';
  }
  return out;
}

// 2026-12-25 07:30:00 UTC, a calendar event of one moment.
std::string calendar_of(std::chrono::sys_seconds when) {
  // With a four-digit year the text has 20 characters: position 10 is the 'T' and the last one the
  // 'Z'. The zone has to be spelled out as " UTC", since systemd takes a calendar time without one
  // as local time.
  std::string iso = utc_iso_time(when);  // 2026-12-25T07:30:00Z
  iso[10] = ' ';
  iso.pop_back();
  return iso + " UTC";
}

bool is_text(sqlite3_stmt* stmt, int column) {
  return sqlite3_column_type(stmt, column) == SQLITE_TEXT;
}

bool path_exists(const std::filesystem::path& path) {
  // The error_code overload does not throw for a path that cannot be examined; it answers false.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

// Runs one program without a shell, so arguments need no quoting, and blocks until it ends or is
// killed at the timeout. `status` is set only by a normal exit other than 127; otherwise it keeps
// its initial value. The start of the standard output is returned in `out`.
CommandResult run_command(const std::vector<std::string>& argv) {
  assert(!argv.empty());
  CommandResult result;
  // Close-on-exec keeps the pipe out of other programs started meanwhile from another thread; one
  // holding the write end would delay the end of file awaited below.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 does not carry the close-on-exec flag, so standard output survives the
  // exec while both original ends close in the child.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp wants pointers to non-const char but does not write through them. They point into
  // `argv`, which outlives the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write end closes right after this: while it stayed open, read() could not report
  // the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return result;
  }
  // A helper that hangs (a bus that never answers) is killed: the game waits for its helpers
  // when it quits.
  const auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
  bool killed = false;
  char buffer[512];
  for (;;) {
    // Worked out anew on each round, so a helper that keeps writing does not push its deadline
    // back. Less than a millisecond left rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = out[0], .events = POLLIN, .revents = 0};
    const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    // Zero stands both for a poll that timed out and for a deadline found already passed.
    if (polled == 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (polled < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    // poll() also returns when the helper has closed its output without writing; read() then gives
    // 0 and the loop ends.
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // Output past the limit is still read and dropped, so the helper does not block on a full
    // pipe. The size is tested before appending: 4095 bytes held plus a full buffer of 512 makes
    // 4607 at most.
    if (n > 0) {
      // A helper that talks on and on only needs its first words read.
      if (result.out.size() < 4096)
        result.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  // A killed child is waited for as well, or it would stay behind as a zombie. Exit 3 gives status
  // 3; exit 127 or death by a signal leaves the status unset.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return result;
  }
  // posix_spawnp reports a program missing from PATH as exit 127 of the child.
  if (!killed && WIFEXITED(status) && WEXITSTATUS(status) != 127)
    result.status = WEXITSTATUS(status);
  return result;
}

// Looks at the environment and for socket files, without connecting to either service. A variable
// that is set but empty counts as unset.
void desktop_probe(DesktopNotificationsDef& def) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path runtime_dir = runtime && runtime[0] ? runtime : "";
  // An address in the environment is enough by itself; otherwise the usual socket in the runtime
  // directory is looked for.
  def.session_bus =
      (address && address[0]) || (!runtime_dir.empty() && path_exists(runtime_dir / "bus"));
  def.user_systemd = !runtime_dir.empty() && path_exists(runtime_dir / "systemd" / "private");
}

DesktopNotifications::DesktopNotifications(DesktopNotificationsDef def, DebugLog& log,
                                           UtcClock utc_now)
    : def_(std::move(def)),
      log_(log),
      utc_now_(std::move(utc_now)),
      file_mark_(mark_of(def_.path)),
      book_([this] { return std::chrono::floor<std::chrono::seconds>(utc_now_()); }),
      file_(file_def(def_.path), log, utc_now_) {
  assert(utc_now_ && def_.run);
  // load() fills `loading_` and `loading_timers_` rather than the live state, which takes them
  // over below only once the file counts as loaded.
  file_.open([this](sqlite3* db) { return load(db); });
  // Without its statement, each save function returns at once, so the reminders live in the book
  // alone. This is asked apart from loaded() below: what was read is still restored when nothing
  // can be written.
  if (!file_.is_persistent()) {
    insert_.reset();
    mark_cancelled_.reset();
    mark_no_timer_.reset();
  }
  if (file_.loaded()) {
    for (auto& [id, reminder] : loading_) book_.restore(id, std::move(reminder));
    timer_armed_ = std::move(loading_timers_);
    if (unreadable_ > 0) {
      log_.write(file_.label() + " " + file_.name() + ": " + std::to_string(unreadable_) +
                 " unreadable reminders left alone; their status is undetermined");
    }
  } else {
    // The reminders of earlier launches are out of reach: the game cannot tell theirs apart.
    book_.set_unknown_ids_undetermined(true);
  }
  loading_.clear();
  loading_timers_.clear();
  // Started last, so that the loading above needs no lock.
  worker_ = std::thread([this] { work(); });
}

// work() leaves its loop only when the queue is empty, so commands already queued still run before
// join() returns.
DesktopNotifications::~DesktopNotifications() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Records the outcomes of the last commands while the file is still open, such as a timer that
  // could not be made.
  take_results();
}

void DesktopNotifications::register_channel(const Channel& channel) {
  // The desktop's notification service has no channels: the channel lives in the book.
  book_.register_channel(channel);
}

int DesktopNotifications::send(const Record& record, std::string_view channel_id) {
  // An id of 0 means the book did not take the reminder: nothing is saved or queued for it.
  const int id = book_.send(record, channel_id);
  if (id == 0)
    return 0;
  // A timer is asked for whenever the desktop can make one and the moment is still to come (a
  // moment already passed has no calendar event to wait for: poll() shows it).
  const bool timer = def_.session_bus && def_.user_systemd && record.fire_time > book_.now();
  // The row claims its timer before systemd-run has run. If the command fails, take_results()
  // withdraws the claim through save_no_timer().
  save_new(id, book_.reminders().at(id), timer);
  if (!def_.session_bus) {
    say_once(said_no_bus_,
             "Reminders: no session bus; reminders are kept but the desktop will not show them");
    return id;
  }
  if (!def_.user_systemd) {
    say_once(said_no_systemd_,
             "Reminders: no user systemd; reminders are shown only while the game runs");
    return id;
  }
  if (timer) {
    // Set before the command has run, so that a poll() in between does not show the reminder as
    // well.
    timer_armed_[id] = true;
    queue({JobKind::kArmTimer, id, timer_argv(id, record)});
  }
  return id;
}

Notifications::Status DesktopNotifications::status(int id) const {
  return book_.status(id);
}

std::optional<std::chrono::sys_seconds> DesktopNotifications::fire_time(int id) const {
  return book_.fire_time(id);
}

void DesktopNotifications::cancel(int id) {
  // An unknown or already cancelled id stops here, which spares a second write and a second round
  // of commands.
  auto it = book_.reminders().find(id);
  if (it == book_.reminders().end() || it->second.cancelled)
    return;
  book_.cancel(id);
  save_cancelled(id);
  withdraw(id);
}

std::vector<int> DesktopNotifications::set_enabled(bool on) {
  // The book names the reminders this change cancelled, and each is then saved and withdrawn as in
  // cancel().
  std::vector<int> cancelled = book_.set_enabled(on);
  for (int id : cancelled) {
    save_cancelled(id);
    withdraw(id);
  }
  return cancelled;
}

std::vector<Notifications::Delivered> DesktopNotifications::poll() {
  // Comes first, so that a timer now known to have failed no longer keeps its reminder from being
  // shown below.
  take_results();
  std::vector<Delivered> due = book_.poll();
  if (def_.session_bus) {
    for (const Delivered& d : due) {
      // An id without an entry is added as false, which means no timer, so the game shows it
      // itself. Reminders left to a timer are still among those returned.
      if (!timer_armed_[d.id])
        queue({JobKind::kShow, d.id, notify_argv(book_.reminders().at(d.id).record)});
    }
  }
  return due;
}

void DesktopNotifications::wait_idle() {
  {
    std::unique_lock lock(mutex_);
    // Both conditions are needed: the worker takes a job off the queue before running it, so an
    // empty queue may still have a command under way. The lock is given up before take_results(),
    // which locks the same mutex.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }
  take_results();
}

// Has to come out the same in each launch, since withdraw() uses it to stop a timer made by an
// earlier one. The mark keeps equal ids of different data files apart.
std::string DesktopNotifications::unit_name(int id) const {
  return "pumpkin-orbit-reminder-" + file_mark_ + "-" + std::to_string(id);
}

// The signature describes the values after it: the two "0" following the text are the lengths of
// the empty action and hint arrays, and "-1" leaves the display time to the service.
std::vector<std::string> DesktopNotifications::notify_argv(const Record& record) const {
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
  // "--" first, so that no text is ever read as an option of busctl.
  return {"busctl", "--user",  "--",         "call",          kBusName,
          kBusPath, kBusName,  "Notify",     "susssasa{sv}i", def_.app_name,
          "0",      def_.icon, record.title, record.text,     "0",
          "0",      "-1"};
}

std::vector<std::string> DesktopNotifications::timer_argv(int id, const Record& record) const {
  // AccuracySec replaces systemd's default slack of a minute. `--collect` and RemainAfterElapse=no
  // unload the units after use, even after a failure, so that the name becomes free again.
  std::vector<std::string> argv = {"systemd-run",
                                   "--user",
                                   "--quiet",
                                   "--collect",
                                   "--unit=" + unit_name(id),
                                   "--on-calendar=" + calendar_of(record.fire_time),
                                   "--timer-property=AccuracySec=1s",
                                   "--timer-property=RemainAfterElapse=no",
                                   "--"};
  // Doubling belongs here and not in notify_argv(): poll() runs the same command directly, where
  // no service manager would turn `$$` back into `$`.
  for (const std::string& arg : notify_argv(record)) argv.push_back(keep_dollars(arg));
  return argv;
}

std::vector<std::string> DesktopNotifications::stop_timer_argv(int id) const {
  // The timer may still be waiting or may already have started its service, so both units are
  // named.
  const std::string unit = unit_name(id);
  return {"systemctl", "--user", "--quiet", "stop", "--", unit + ".timer", unit + ".service"};
}

std::vector<std::string> DesktopNotifications::close_argv(std::uint32_t shown_id) {
  return {"busctl", "--user",
          "--",     "call",
          kBusName, kBusPath,
          kBusName, "CloseNotification",
          "u",      std::to_string(shown_id)};
}

SqliteFile::OpenResult DesktopNotifications::load(sqlite3* db) {
  // Starts from nothing, so rows of an earlier attempt cannot mix with those of this one.
  loading_.clear();
  loading_timers_.clear();
  unreadable_ = 0;
  for (auto [sql, statement] :
       {std::pair{kInsert, &insert_}, std::pair{kMarkCancelled, &mark_cancelled_},
        std::pair{kMarkNoTimer, &mark_no_timer_}}) {
    if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, sql, *statement);
        prepared.kind != SqliteFile::OpenKind::kOpened) {
      return prepared;
    }
  }
  SqliteFile::Statement select;
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kSelect, select);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  sqlite3_stmt* stmt = select.get();
  int rc;
  // Held back until the last row has been read, so that a read that fails midway leaves the book
  // unchanged.
  std::vector<int> undetermined;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Checked as 64 bits before narrowing: 2147483648 would not fit an int. Such a row is passed
    // over without being counted as unreadable.
    const sqlite3_int64 id = sqlite3_column_int64(stmt, 0);
    if (id <= 0 || id > std::numeric_limits<int>::max())
      continue;  // not an identifier the game gave out; nothing can ask for it
    // The types are asked before the values are fetched, because a conversion by SQLite can make a
    // later answer about the type meaningless.
    const bool readable = is_text(stmt, 1) && is_text(stmt, 2) && is_text(stmt, 3) &&
                          is_text(stmt, 4) && is_text(stmt, 5) &&
                          sqlite3_column_type(stmt, 6) == SQLITE_INTEGER &&
                          sqlite3_column_type(stmt, 7) == SQLITE_INTEGER &&
                          sqlite3_column_type(stmt, 8) == SQLITE_INTEGER;
    if (!readable) {
      ++unreadable_;
      undetermined.push_back(static_cast<int>(id));
      continue;
    }
    const auto fire = std::chrono::sys_seconds(std::chrono::seconds(sqlite3_column_int64(stmt, 6)));
    loading_[static_cast<int>(id)] =
        MemoryNotifications::Reminder{.record = {.title = SqliteFile::column_string(stmt, 2),
                                                 .text = SqliteFile::column_string(stmt, 3),
                                                 .small_icon = SqliteFile::column_string(stmt, 4),
                                                 .large_icon = SqliteFile::column_string(stmt, 5),
                                                 .fire_time = fire},
                                      .channel = SqliteFile::column_string(stmt, 1),
                                      .cancelled = sqlite3_column_int64(stmt, 7) != 0};
    // Made in an earlier launch, the timer shows the reminder: the game must not show it too.
    if (sqlite3_column_int64(stmt, 8) != 0)
      loading_timers_[static_cast<int>(id)] = true;
  }
  if (rc != SQLITE_DONE)
    return SqliteFile::open_failure(rc, db);
  for (int id : undetermined) book_.mark_undetermined(id);
  return {};
}

void DesktopNotifications::save_new(int id, const MemoryNotifications::Reminder& reminder,
                                    bool timer) {
  // Null when this launch saves nothing; the reminder is then in the book alone.
  sqlite3_stmt* stmt = insert_.get();
  if (!stmt)
    return;
  sqlite3_bind_int64(stmt, 1, id);
  SqliteFile::bind_text(stmt, 2, reminder.channel);
  SqliteFile::bind_text(stmt, 3, reminder.record.title);
  SqliteFile::bind_text(stmt, 4, reminder.record.text);
  SqliteFile::bind_text(stmt, 5, reminder.record.small_icon);
  SqliteFile::bind_text(stmt, 6, reminder.record.large_icon);
  // The count is in whole seconds, as load() reads it back: 2026-12-25 07:30:00 UTC is stored as
  // 1798183800.
  sqlite3_bind_int64(stmt, 7, reminder.record.fire_time.time_since_epoch().count());
  sqlite3_bind_int(stmt, 8, timer ? 1 : 0);
  if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
    log_.write("Could not save reminder " + std::to_string(id) + " to " + file_.name() + ": " +
               error + "; it lasts for this launch only");
  }
  // Bindings outlast a step and a reset in SQLite, so they are cleared to leave nothing of this
  // reminder in the statement.
  sqlite3_clear_bindings(stmt);
}

void DesktopNotifications::save_cancelled(int id) {
  sqlite3_stmt* stmt = mark_cancelled_.get();
  if (!stmt)
    return;
  sqlite3_bind_int64(stmt, 1, id);
  // A failure is logged and goes no further: the book already holds the reminder as cancelled for
  // this launch.
  if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
    log_.write("Could not save the cancelling of reminder " + std::to_string(id) + " to " +
               file_.name() + ": " + error);
  }
  sqlite3_clear_bindings(stmt);
}

// Makes the next launch load the reminder as one without a timer, so that its poll() shows it.
void DesktopNotifications::save_no_timer(int id) {
  sqlite3_stmt* stmt = mark_no_timer_.get();
  if (!stmt)
    return;
  sqlite3_bind_int64(stmt, 1, id);
  if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
    log_.write("Could not save that reminder " + std::to_string(id) + " has no timer to " +
               file_.name() + ": " + error);
  }
  sqlite3_clear_bindings(stmt);
}

void DesktopNotifications::withdraw(int id) {
  if (!def_.session_bus)
    return;
  // A timer made in an earlier launch is not known here: stopping one that is gone is harmless.
  if (def_.user_systemd)
    queue({JobKind::kStopTimer, id, stop_timer_argv(id)});
  timer_armed_.erase(id);
  // A reminder whose show command is still under way has no entry yet; take_results() closes it
  // when the answer arrives.
  if (auto shown = shown_.find(id); shown != shown_.end()) {
    queue({JobKind::kClose, id, close_argv(shown->second)});
    shown_.erase(shown);
  }
}

void DesktopNotifications::queue(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // Notified after the lock is released, so the worker does not wake only to wait for it.
  wake_.notify_one();
}

void DesktopNotifications::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Stopping ends the loop only once the queue is empty, so what was queued before is still
    // carried out.
    if (jobs_.empty()) {
      if (stopping_)
        return;
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the removal, so wait_idle() cannot see an empty queue and an idle
    // worker while a job is in hand.
    busy_ = true;
    // A command can take seconds, and queue() on the caller's thread must not wait that long for
    // the mutex.
    lock.unlock();
    CommandResult result = def_.run(job.argv);
    lock.lock();
    // The result is stored before `busy_` is cleared, so whoever wait_idle() wakes finds it in the
    // list.
    done_.push_back({std::move(job), std::move(result)});
    busy_ = false;
    if (jobs_.empty())
      idle_.notify_all();
  }
}

void DesktopNotifications::take_results() {
  std::vector<Done> done;
  {
    std::lock_guard lock(mutex_);
    // Taken out in one swap and handled without the lock, because the close case below calls
    // queue(), which locks the mutex itself.
    done.swap(done_);
  }
  for (Done& d : done) {
    const std::string exit = d.result.status < 0 ? std::string("could not be started")
                                                 : "exit " + std::to_string(d.result.status);
    switch (d.job.kind) {
      case JobKind::kArmTimer:
        if (d.result.status != 0) {
          // From here on poll() shows the reminder when it comes due, and the file is told the
          // same for later launches.
          timer_armed_[d.job.id] = false;
          save_no_timer(d.job.id);
          say_once(said_timer_failed_, "Reminders: no user timer could be made (systemd-run " +
                                           exit +
                                           "); reminders are shown only while the game runs");
        }
        break;
      case JobKind::kShow: {
        // busctl answers "u 42": the identifier the tray knows it by.
        std::uint32_t shown = 0;
        // For "u 42" parsing starts at the third character and stops at the first that is not a
        // digit, such as a newline, giving 42. A number too large for 32 bits counts as not
        // parsed.
        const std::string& out = d.result.out;
        const bool parsed =
            d.result.status == 0 && out.size() > 2 && out.starts_with("u ") &&
            std::from_chars(out.data() + 2, out.data() + out.size(), shown).ec == std::errc{};
        if (d.result.status != 0) {
          say_once(said_show_failed_,
                   "Reminders: the desktop's notification service did not take a reminder "
                   "(busctl " +
                       exit + ")");
        } else if (parsed && book_.status(d.job.id) == Status::kUnavailable) {
          // Cancelled while it was on its way.
          queue({JobKind::kClose, d.job.id, close_argv(shown)});
        } else if (parsed) {
          // Remembered so that withdraw() can close the reminder by the number the desktop gave
          // it.
          shown_[d.job.id] = shown;
        }
        break;
      }
      case JobKind::kStopTimer:
      case JobKind::kClose:
        // Stopping a timer that already fired, or closing a reminder the player closed, fails
        // and needs nothing.
        break;
    }
  }
}

// Each kind of trouble has its own flag, so a failure repeated for many reminders gives one line
// while a different one is still reported.
void DesktopNotifications::say_once(bool& said, const std::string& line) {
  if (said)
    return;
  said = true;
  log_.write(line);
}

}  // namespace po
