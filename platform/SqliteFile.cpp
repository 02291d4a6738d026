#include "platform/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace po {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another launch of the game opening or checkpointing the same file.
constexpr int kBusyTimeoutMs = 2000;
constexpr auto kLockRetry = std::chrono::milliseconds(5);
// The log is copied into the file once it holds this many pages: a few hundred writes.
constexpr int kCheckpointPages = 200;
// The byte the opening lock covers: past the bytes SQLite locks (from 0x40000000, 512 of them),
// so that it never meets SQLite's own locks. Locks are advisory: the byte need not exist.
constexpr off_t kOpeningLockByte = 0x40000000 + 0x1000;
constexpr mode_t kFileMode = 0600;
// SQLite's companion files, which must travel with the main file when it is moved aside: a
// log or journal left behind would be replayed into the fresh file.
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

// Codes that say the bytes are not a database we can read. Any other failure (a busy or locked
// file, a failing disk) leaves the file where it is.
bool means_damaged(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Codes that say the file could be read but not written: a read-only file, a folder where its
// companion files cannot be made.
bool means_cannot_write(int rc) {
  rc &= 0xff;
  return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM;
}

// Lines of `PRAGMA quick_check` about one row's values rather than the file's structure: a row
// breaking a CHECK or NOT NULL constraint is one bad key, which the loader judges by itself.
bool is_row_problem(std::string_view line) {
  return line.starts_with("CHECK constraint failed in ") || line.starts_with("NULL value in ");
}

// The file's structural problems, "ok" when there are none.
int check_structure(sqlite3* db, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  std::string problems;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string line = SqliteFile::column_string(stmt, 0);
    if (line != "ok" && !is_row_problem(line)) {
      problems += (problems.empty() ? "" : "; ") + line;
    }
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) {
    out = problems.empty() ? "ok" : problems;
    return SQLITE_OK;
  }
  return rc;
}

// A file name as an SQLite URI, so that a folder named with '?' or '%' reads as a folder.
std::string file_uri(const fs::path& path, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return uri + "?" + std::string(query);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes or drops the opening lock on `fd`: errno is EAGAIN while another launch holds it.
bool set_opening_lock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kOpeningLockByte;
  lock.l_len = 1;
  // Owned by the open file, not the process: two opens in one process exclude each other too,
  // and the lock never mixes with SQLite's own locks of the process.
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Runs a statement that yields one row and gives its first column.
int query_int(sqlite3* db, const char* sql, std::int64_t& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_int64(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

int query_text(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      out = SqliteFile::column_string(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  return fs::path(path.string() + std::string(suffix));
}

// True also when the answer is unknown: a name we cannot see into is not ours to take.
bool path_taken(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  return status.type() != fs::file_type::not_found;
}

// Never replaces `to`; on failure errno says why.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // The filesystem cannot refuse to replace; only this game writes in its data folder, so a
  // check right before the rename is as good.
  if (path_taken(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// "Preference file" inside a sentence.
std::string in_sentence(const std::string& label) {
  std::string text = label;
  if (!text.empty()) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// Opens a connection. Before the first one, SQLite is told to take page-cache memory a page at a
// time as pages are read: by default every connection sets aside room for 20 pages up front
// (about 85 kB each), which our small files never fill, for every store and its checkpointer.
int open_connection(const char* name, sqlite3** db, int flags) {
  static const bool configured = [] {
    // Only possible before SQLite starts; should something else have started it, the default
    // stays, which is merely bigger.
    return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
  }();
  (void)configured;
  return sqlite3_open_v2(name, db, flags, nullptr);
}

}  // namespace

void SqliteFile::DbCloser::operator()(sqlite3* db) const {
  // _v2: a statement the owner still holds keeps the connection until it is finalised.
  sqlite3_close_v2(db);
}

void SqliteFile::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

SqliteFile::OpenResult SqliteFile::open_failure(int rc, sqlite3* db) {
  return {means_damaged(rc) ? OpenKind::kNotOurs : OpenKind::kUnavailable,
          db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

SqliteFile::OpenResult SqliteFile::prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  if ((rc & 0xff) == SQLITE_ERROR) {
    return {OpenKind::kNotOurs, std::string("its table is not ours (") + sqlite3_errmsg(db) + ")"};
  }
  return rc == SQLITE_OK ? OpenResult{} : open_failure(rc, db);
}

int SqliteFile::bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

std::string SqliteFile::column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) {
    return {};
  }
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string SqliteFile::step_write(sqlite3_stmt* stmt) {
  std::string error;
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    error = sqlite3_errmsg(sqlite3_db_handle(stmt));
    if (error.empty())
      error = "unknown error";
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return error;
}

SqliteFile::SqliteFile(Def def, DebugLog& log, UtcClock utc_now)
    : def_(std::move(def)), log_(log), utc_now_(std::move(utc_now)) {
  assert(utc_now_);
  assert(def_.application_id != 0 && "an unstamped file cannot be told from another's");
}

SqliteFile::~SqliteFile() {
  // The checkpoints stop before the connection closes; the descriptor goes last.
  checkpointer_.reset();
  db_.reset();
}

void SqliteFile::open(const Loader& load) {
  assert(!opened_ && "a file is opened once");
  opened_ = true;
  // Named without their folder: the log reads the same wherever the data folder is, and the
  // moved file always sits beside the original.
  const std::string where = name();
  const std::string lost = "; " + def_.loss + " this launch";
  // Held until the move aside and the fresh file are done: another launch waiting for the file
  // must not judge and move it too.
  Descriptor first_held;
  OpenResult first = open_file(load, first_held);
  if (first.kind == OpenKind::kOpened) {
    held_ = std::move(first_held);
    set_opening_lock(held_.get(), F_UNLCK);
    if (!first.reason.empty()) {
      log_.write(def_.label + " " + where + " cannot be written (" + first.reason +
                 "); the game uses what it holds, but " + def_.loss +
                 " this launch, and the file is left as it is");
    }
    return;
  }
  if (first.kind == OpenKind::kUnavailable) {
    log_.write("Could not open " + in_sentence(def_.label) + " " + def_.path.string() + ": " +
               first.reason + lost);
    return;
  }
  std::string move_error;
  fs::path moved = move_aside(move_error);
  if (moved.empty()) {
    log_.write(def_.label + " " + where + " is unusable: " + first.reason +
               ", and could not be moved aside: " + move_error + lost);
    return;
  }
  Descriptor fresh_held;
  OpenResult fresh = open_file(load, fresh_held);
  if (fresh.kind == OpenKind::kOpened && fresh.reason.empty()) {
    held_ = std::move(fresh_held);
    set_opening_lock(held_.get(), F_UNLCK);
    log_.write(def_.label + " " + where + " is unusable: " + first.reason + "; moved it to " +
               moved.filename().string() + " beside it and started a fresh store");
    return;
  }
  log_.write(def_.label + " " + where + " is unusable: " + first.reason + "; moved it to " +
             moved.filename().string() + " beside it, but could not start a fresh store: " +
             (fresh.reason.empty() ? "it cannot be written" : fresh.reason) + lost);
  loaded_ = false;
}

SqliteFile::Descriptor::~Descriptor() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

SqliteFile::Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

SqliteFile::Descriptor& SqliteFile::Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// An opened result carries in `reason` why the file is open for reading only; it is empty
// when writes reach the file.
SqliteFile::OpenResult SqliteFile::open_file(const Loader& load, Descriptor& held) {
  std::string cannot_write;
  if (OpenResult locked = open_locked(held, cannot_write); locked.kind != OpenKind::kOpened) {
    return locked;
  }
  struct stat info {};
  bool regular = ::fstat(held.get(), &info) == 0 && S_ISREG(info.st_mode);
  OpenResult header = regular ? check_header(held.get(), info.st_size)
                              : OpenResult{OpenKind::kNotOurs, "it is not a regular file"};
  if (header.kind != OpenKind::kOpened) {
    return header;
  }
  if (cannot_write.empty()) {
    restrict_file_modes();
  }

  // Declared after `held`, so that every connection closes before the descriptor does.
  DbHandle db;
  OpenResult result{OpenKind::kCannotWrite, cannot_write};
  for (Access access : {Access::kReadWrite, Access::kReadOnly, Access::kImmutable}) {
    if (access == Access::kReadWrite && !cannot_write.empty()) {
      continue;
    }
    if (access == Access::kImmutable) {
      // Reading without the log would show older values than the log holds: better none.
      struct stat wal {};
      if (::stat(with_suffix(def_.path, "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
        break;
      }
    }
    result = open_database(db, load, access);
    if (result.kind != OpenKind::kCannotWrite) {
      break;
    }
    if (cannot_write.empty()) {
      cannot_write = result.reason;
    }
  }
  if (result.kind == OpenKind::kCannotWrite) {
    return {OpenKind::kUnavailable, "it can be neither written nor read (" + cannot_write + ")"};
  }
  if (result.kind != OpenKind::kOpened) {
    return result;
  }
  loaded_ = true;
  if (!sqlite3_db_readonly(db.get(), "main")) {
    db_ = std::move(db);
    start_checkpoints();
    return {};
  }
  return {OpenKind::kOpened, cannot_write.empty() ? "it is read-only" : cannot_write};
}

SqliteFile::OpenResult SqliteFile::open_locked(Descriptor& held, std::string& cannot_write) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    cannot_write.clear();
    // Created here rather than by SQLite so that the file is never readable by others, not even
    // for a moment; SQLite gives its companion files the mode of the main file.
    int fd = ::open(def_.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      const int write_error = errno;
      fd = ::open(def_.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        cannot_write = std::strerror(write_error);
      } else if (errno == ENOENT) {
        // No file, and the folder does not let us make one.
        return {OpenKind::kUnavailable, std::strerror(write_error)};
      }
    }
    if (fd < 0) {
      int error = errno;
      if (error == EISDIR) {
        return {OpenKind::kNotOurs, "it is a directory"};
      }
      // A file the game may not even read (left behind by another user, say) is kept, moved
      // aside, and a fresh file takes its place; a folder it may not write has no file at all.
      if (error == EACCES || error == EPERM) {
        return {OpenKind::kNotOurs, std::string("it cannot be opened: ") + std::strerror(error)};
      }
      return {OpenKind::kUnavailable, std::strerror(error)};
    }
    held = Descriptor(fd);
    // Shared for reading only: a launch that cannot write never creates nor moves the file.
    const short type = cannot_write.empty() ? F_WRLCK : F_RDLCK;
    bool locked = set_opening_lock(fd, type);
    while (!locked && (errno == EAGAIN || errno == EACCES || errno == EINTR)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return {OpenKind::kUnavailable, "another copy of the game kept it busy for " +
                                            std::to_string(kBusyTimeoutMs) + " ms"};
      }
      std::this_thread::sleep_for(kLockRetry);
      locked = set_opening_lock(fd, type);
    }
    // Without the lock (a filesystem that has none) the file is opened all the same.
    // While this waited, the launch holding the lock may have moved the file aside: judge the
    // file now at the path, never the one moved.
    struct stat opened {};
    struct stat named {};
    if (!locked || (::fstat(fd, &opened) == 0 && ::stat(def_.path.c_str(), &named) == 0 &&
                    same_file(opened, named))) {
      return {};
    }
    held = Descriptor();
    if (std::chrono::steady_clock::now() >= deadline) {
      return {OpenKind::kUnavailable, "another copy of the game kept replacing it"};
    }
  }
}

SqliteFile::OpenResult SqliteFile::check_header(int fd, std::int64_t size) const {
  // Shown a file that is not a database, SQLite may delete or rewrite the log and journal
  // beside it; judging the first bytes ourselves keeps them for the move aside.
  if (size == 0) {
    // SQLite discards the log of an empty file, but a log with content beside an empty file
    // means the file was cut short, and the log may hold the player's data.
    for (std::string_view companion : {std::string_view("-wal"), std::string_view("-journal")}) {
      struct stat info {};
      if (::stat(with_suffix(def_.path, companion).c_str(), &info) == 0 && info.st_size > 0) {
        return {OpenKind::kNotOurs,
                "it is empty but its " + std::string(companion) + " file is not"};
      }
    }
    return {};
  }
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the final NUL
  std::array<char, sizeof(kMagic)> head{};
  ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < 0) {
    return {OpenKind::kUnavailable, std::strerror(errno)};
  }
  if (static_cast<size_t>(got) != head.size() ||
      std::memcmp(head.data(), kMagic, head.size()) != 0) {
    return {OpenKind::kNotOurs, "it is not a database"};
  }
  return {};
}

SqliteFile::OpenResult SqliteFile::open_database(DbHandle& db, const Loader& load, Access access) {
  const bool writable = access == Access::kReadWrite;
  // A failure that may only mean "not writable" is tried again for reading only.
  auto failure = [&db](int rc) {
    OpenResult result = open_failure(rc, db.get());
    if (means_cannot_write(rc)) {
      result.kind = OpenKind::kCannotWrite;
    }
    return result;
  };
  const std::string target = writable                      ? def_.path.string()
                             : access == Access::kReadOnly ? file_uri(def_.path, "mode=ro")
                                                           : file_uri(def_.path, "immutable=1");
  const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                             : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  sqlite3* raw_db = nullptr;
  // A handle comes back even when opening fails, and must be closed all the same.
  int rc = open_connection(target.c_str(), &raw_db, flags);
  db.reset(raw_db);
  if (rc != SQLITE_OK) {
    return failure(rc);
  }
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // A file from elsewhere could carry triggers or views; never let them run functions or
  // write to the file in ways that corrupt it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

  // Read only, until we know the file is ours: a foreign database is moved aside untouched.
  std::int64_t application_id = 0;
  if ((rc = query_int(db.get(), "PRAGMA application_id", application_id)) != SQLITE_OK) {
    return failure(rc);
  }
  std::string check;
  if ((rc = check_structure(db.get(), check)) != SQLITE_OK) {
    return failure(rc);
  }
  if (check != "ok") {
    return {OpenKind::kNotOurs, "it failed its integrity check (" + check + ")"};
  }
  std::int64_t version = 0;
  std::int64_t objects = 0;
  if ((rc = query_int(db.get(), "PRAGMA user_version", version)) != SQLITE_OK ||
      (rc = query_int(db.get(), "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
    return failure(rc);
  }
  const bool ours = application_id == def_.application_id;
  const bool empty = application_id == 0 && version == 0 && objects == 0;
  if (ours && version > def_.schema_version) {
    // Moving it aside would lose the player's data for the newer game too.
    return {OpenKind::kUnavailable, "it was written by a newer version of the game (schema " +
                                        std::to_string(version) + ")"};
  }
  if (!empty && !(ours && version == def_.schema_version)) {
    return {OpenKind::kNotOurs, ours ? "it has an unknown schema version " + std::to_string(version)
                                     : std::string("it is another program's database")};
  }

  if (!empty) {
    // Still read only: our stamp on tables that are not ours means damage or tampering.
    if (OpenResult loaded = load(db.get()); loaded.kind != OpenKind::kOpened) {
      return loaded;
    }
  }
  if (!writable || sqlite3_db_readonly(db.get(), "main")) {
    return {};  // Nothing to read in an empty file, and nothing may be written.
  }

  std::string journal_mode;
  if ((rc = query_text(db.get(), "PRAGMA journal_mode = WAL", journal_mode)) != SQLITE_OK) {
    return failure(rc);
  }
  const bool wal = journal_mode == "wal";
  if (!wal) {
    log_.write(def_.label + " " + name() + " cannot use a write-ahead log (journal mode " +
               journal_mode + "); writes stay durable but are slower");
  }
  // NORMAL, not FULL, with a write-ahead log: a commit is then in the log without waiting for
  // the disk, so it survives a killed or crashed game; the log is synced at each checkpoint, and
  // only a power cut between two can drop the writes since the last one. A sync on every write
  // cost a tenth of a millisecond to a few, on the frame that made it. Without the log, NORMAL
  // would risk the file itself on a power cut: FULL.
  const std::string synchronous = std::string("PRAGMA synchronous = ") + (wal ? "NORMAL" : "FULL");
  if ((rc = sqlite3_exec(db.get(), synchronous.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return failure(rc);
  }

  if (empty) {
    if (OpenResult created = create_and_stamp(db.get()); created.kind != OpenKind::kOpened) {
      return created;
    }
    return load(db.get());
  }
  return {};
}

SqliteFile::OpenResult SqliteFile::create_and_stamp(sqlite3* db) {
  auto exec = [db](const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  };
  int rc = exec("BEGIN IMMEDIATE");
  std::int64_t application_id = 0;
  if (rc == SQLITE_OK) {
    // Looked at again inside the transaction: another launch may have stamped the file since.
    rc = query_int(db, "PRAGMA application_id", application_id);
  }
  if (rc == SQLITE_OK && application_id != def_.application_id) {
    rc = exec(def_.create_tables +
              ";PRAGMA application_id = " + std::to_string(def_.application_id) +
              ";PRAGMA user_version = " + std::to_string(def_.schema_version));
  }
  if (rc == SQLITE_OK) {
    rc = exec("COMMIT");
  }
  if (rc != SQLITE_OK) {
    OpenResult result = open_failure(rc, db);
    exec("ROLLBACK");
    return result;
  }
  return {};
}

// Copies the write-ahead log into the file on a thread of its own, with a connection of its own,
// so that no frame waits for the syncs a checkpoint makes. It never logs: the debug log and
// what it feeds belong to the main thread. A checkpoint that fails is tried again at the next
// request, and the last connection to close makes one in any case.
class SqliteFile::Checkpointer {
 public:
  explicit Checkpointer(const fs::path& path) : thread_([this, path] { run(path); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  void request() {
    {
      std::lock_guard lock(mutex_);
      requested_ = true;
    }
    wake_.notify_one();
  }

 private:
  void run(const fs::path& path) {
    sqlite3* db = nullptr;
    if (open_connection(path.c_str(), &db, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
      // No connection (or a handle that only carries the error): no checkpoints this launch, and
      // requests go unanswered. The game's connection makes one when it closes.
      sqlite3_close(db);
      return;
    }
    // The checkpoint's syncs follow this connection's setting: the log before, the file after.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || requested_; });
      if (stop_) {
        break;
      }
      requested_ = false;
      lock.unlock();
      // PASSIVE: never waits for the game's connection, which keeps writing meanwhile.
      sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
    sqlite3_close(db);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool requested_ = false;
  // Last: the thread starts once everything above exists.
  std::thread thread_;
};

void SqliteFile::start_checkpoints() {
  std::string journal_mode;
  if (query_text(db_.get(), "PRAGMA journal_mode", journal_mode) != SQLITE_OK ||
      journal_mode != "wal") {
    return;  // Without a log there is nothing to copy: each commit writes the file itself.
  }
  checkpointer_ = std::make_unique<Checkpointer>(def_.path);
  // Replaces SQLite's own checkpoints, which would run on the committing thread.
  sqlite3_wal_hook(
      db_.get(),
      [](void* checkpointer, sqlite3*, const char*, int pages) {
        if (pages >= kCheckpointPages) {
          static_cast<Checkpointer*>(checkpointer)->request();
        }
        return SQLITE_OK;
      },
      checkpointer_.get());
}

void SqliteFile::restrict_file_modes() {
  // Files left by an older build, or copied in by hand, may be readable by everyone. Only others
  // lose their access to the file itself: the player's own bits stay as the player set them.
  // The companions are SQLite's working files and get exactly 0600: one left read-only by a
  // launch that could not write would keep every later launch from writing.
  std::vector<std::pair<fs::path, mode_t>> files = {{def_.path, 0}};
  for (std::string_view companion : kCompanions) {
    files.emplace_back(with_suffix(def_.path, companion), kFileMode);
  }
  for (const auto& [file, exact] : files) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
      continue;
    }
    const mode_t mode = info.st_mode & 07777;
    const mode_t wanted = exact != 0 ? exact : mode & 0700;
    if (mode == wanted) {
      continue;
    }
    if (::chmod(file.c_str(), wanted) != 0) {
      log_.write("Could not make " + file.string() +
                 " private to the player: " + std::strerror(errno));
    }
  }
}

fs::path SqliteFile::move_aside(std::string& error) {
  const std::string base = def_.path.string() + ".damaged-" + utc_file_stamp(utc_now_());
  // A thousand files moved aside in the same second means something else is wrong.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path target(attempt == 0 ? base : base + "-" + std::to_string(attempt));
    // The companions' names must be free too, so that they can follow the file.
    bool companion_taken = false;
    for (std::string_view companion : kCompanions) {
      companion_taken = companion_taken || path_taken(with_suffix(target, companion));
    }
    if (companion_taken) {
      continue;
    }
    if (!rename_no_replace(def_.path, target)) {
      if (errno == EEXIST) {
        continue;
      }
      error = std::strerror(errno);
      return {};
    }
    for (std::string_view companion : kCompanions) {
      const fs::path from = with_suffix(def_.path, companion);
      if (path_taken(from) && !rename_no_replace(from, with_suffix(target, companion))) {
        error = "moved the file to " + target.string() + " but not its " + std::string(companion) +
                " file (" + std::strerror(errno) + ")";
        return {};
      }
    }
    return target;
  }
  error = "every name for it is taken";
  return {};
}

}  // namespace po
