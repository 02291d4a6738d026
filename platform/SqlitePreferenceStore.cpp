#include "platform/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace po {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another launch of the game checkpointing the same file.
constexpr int kBusyTimeoutMs = 2000;
constexpr mode_t kFileMode = 0600;
// SQLite's companion files, which must travel with the main file when it is moved aside: a
// log or journal left behind would be replayed into the fresh store.
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

constexpr char kTypeInt[] = "int";
constexpr char kTypeFloat[] = "float";
constexpr char kTypeString[] = "string";

// `value` has no declared type, so SQLite keeps exactly what was bound: an INTEGER for an
// int, a REAL for a float and TEXT for a string, without converting "42" into 42.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value"
    ") WITHOUT ROWID";
constexpr char kSelectAll[] = "SELECT key, type, value FROM prefs";
constexpr char kUpsert[] =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Codes that say the bytes are not a database we can read. Any other failure (a busy file, a
// failing disk) leaves the file where it is.
bool means_damaged(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) {
    return {};
  }
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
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
      out = column_string(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// The text is bound without a copy: the statement is stepped and its bindings cleared before
// the caller's buffer can change. An empty view may have no data pointer, which SQLite would
// take for NULL.
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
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

// 20261222T223000Z: sorts by time and is safe in any file name.
std::string utc_stamp(std::chrono::system_clock::time_point when) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  if (::gmtime_r(&seconds, &parts) == nullptr) {
    return "unknown-time";
  }
  std::array<char, 32> text{};
  size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
  return std::string(text.data(), length);
}

}  // namespace

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::open_failure(int rc, sqlite3* db) {
  return {means_damaged(rc) ? OpenKind::kNotOurs : OpenKind::kUnavailable,
          db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

void SqlitePreferenceStore::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqlitePreferenceStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, DebugLog& log,
                                             UtcClock utc_now)
    : path_(std::move(path)), log_(log), utc_now_(std::move(utc_now)) {
  assert(utc_now_);
  // Named without their folder: the log reads the same wherever the data folder is, and the
  // moved file always sits beside the store.
  const std::string where = path_.filename().string();
  OpenResult first = open_file();
  if (first.kind == OpenKind::kOpened) {
    return;
  }
  if (first.kind == OpenKind::kUnavailable) {
    log_.write("Could not open preference file " + path_.string() + ": " + first.reason +
               "; progress will not be saved this launch");
    return;
  }
  std::string move_error;
  fs::path moved = move_aside(move_error);
  if (moved.empty()) {
    log_.write("Preference file " + where + " is unusable: " + first.reason +
               ", and could not be moved aside: " + move_error +
               "; progress will not be saved this launch");
    return;
  }
  OpenResult fresh = open_file();
  if (fresh.kind == OpenKind::kOpened) {
    log_.write("Preference file " + where + " is unusable: " + first.reason + "; moved it to " +
               moved.filename().string() + " beside it and started a fresh store");
    return;
  }
  log_.write("Preference file " + where + " is unusable: " + first.reason + "; moved it to " +
             moved.filename().string() + " beside it, but could not start a fresh store: " +
             fresh.reason + "; progress will not be saved this launch");
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

bool SqlitePreferenceStore::has_key(std::string_view key) const {
  return cache_.has_key(key);
}

int SqlitePreferenceStore::get_int(std::string_view key) const {
  return cache_.get_int(key);
}

float SqlitePreferenceStore::get_float(std::string_view key) const {
  return cache_.get_float(key);
}

std::string SqlitePreferenceStore::get_string(std::string_view key) const {
  return cache_.get_string(key);
}

void SqlitePreferenceStore::set_int(std::string_view key, int value) {
  cache_.set_int(key, value);
  save(key, kTypeInt, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 3, value); });
}

void SqlitePreferenceStore::set_float(std::string_view key, float value) {
  cache_.set_float(key, value);
  // SQLite turns a NaN into NULL; a float row holding NULL reads back as NaN. Any other float
  // survives the round trip through double exactly.
  save(key, kTypeFloat, [value](sqlite3_stmt* stmt) {
    return std::isnan(value) ? sqlite3_bind_null(stmt, 3)
                             : sqlite3_bind_double(stmt, 3, static_cast<double>(value));
  });
}

void SqlitePreferenceStore::set_string(std::string_view key, std::string_view value) {
  cache_.set_string(key, value);
  save(key, kTypeString, [value](sqlite3_stmt* stmt) { return bind_text(stmt, 3, value); });
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::open_file() {
  // Created here rather than by SQLite so that the file is never readable by others, not even
  // for a moment; SQLite gives its companion files the mode of the main file.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    int error = errno;
    if (error == EISDIR) {
      return {OpenKind::kNotOurs, "it is a directory"};
    }
    // A file the game may not open (left behind by another user, say) is kept, moved aside,
    // and a fresh store takes its place; a folder it may not write runs from memory below.
    if (error == EACCES || error == EPERM) {
      return {OpenKind::kNotOurs, std::string("it cannot be opened: ") + std::strerror(error)};
    }
    return {OpenKind::kUnavailable, std::strerror(error)};
  }
  struct stat info {};
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  OpenResult header = regular ? check_header(fd, info.st_size)
                              : OpenResult{OpenKind::kNotOurs, "it is not a regular file"};
  ::close(fd);
  if (header.kind != OpenKind::kOpened) {
    return header;
  }
  restrict_file_modes();

  DbHandle db;
  StmtHandle upsert;
  MemoryPreferenceStore loaded;
  OpenResult result = open_database(db, upsert, loaded);
  if (result.kind == OpenKind::kOpened) {
    db_ = std::move(db);
    upsert_ = std::move(upsert);
    cache_ = std::move(loaded);
  }
  return result;
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::check_header(int fd,
                                                                      std::int64_t size) const {
  // Shown a file that is not a database, SQLite may delete or rewrite the log and journal
  // beside it; judging the first bytes ourselves keeps them for the move aside.
  if (size == 0) {
    // SQLite discards the log of an empty file, but a log with content beside an empty file
    // means the file was cut short, and the log may hold the player's progress.
    for (std::string_view companion : {std::string_view("-wal"), std::string_view("-journal")}) {
      struct stat info {};
      if (::stat(with_suffix(path_, companion).c_str(), &info) == 0 && info.st_size > 0) {
        return {OpenKind::kNotOurs,
                "it is empty but its " + std::string(companion) + " file is not"};
      }
    }
    return {OpenKind::kOpened, {}};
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
  return {OpenKind::kOpened, {}};
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::open_database(
    DbHandle& db, StmtHandle& upsert, MemoryPreferenceStore& loaded) {
  sqlite3* raw_db = nullptr;
  // A handle comes back even when opening fails, and must be closed all the same.
  int rc =
      sqlite3_open_v2(path_.c_str(), &raw_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db.reset(raw_db);
  if (rc != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // A file from elsewhere could carry triggers or views; never let them run functions or
  // write to the file in ways that corrupt it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

  // Read only, until we know the file is ours: a foreign database is moved aside untouched.
  std::int64_t application_id = 0;
  if ((rc = query_int(db.get(), "PRAGMA application_id", application_id)) != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  std::string check;
  if ((rc = query_text(db.get(), "PRAGMA quick_check", check)) != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  if (check != "ok") {
    return {OpenKind::kNotOurs, "it failed its integrity check (" + check + ")"};
  }
  std::int64_t version = 0;
  std::int64_t objects = 0;
  if ((rc = query_int(db.get(), "PRAGMA user_version", version)) != SQLITE_OK ||
      (rc = query_int(db.get(), "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  const bool ours = application_id == kApplicationId;
  const bool empty = application_id == 0 && version == 0 && objects == 0;
  if (ours && version > kSchemaVersion) {
    // Moving it aside would lose the player's progress for the newer game too.
    return {OpenKind::kUnavailable, "it was written by a newer version of the game (schema " +
                                        std::to_string(version) + ")"};
  }
  if (!empty && !(ours && version == kSchemaVersion)) {
    return {OpenKind::kNotOurs, ours ? "it has an unknown schema version " + std::to_string(version)
                                     : std::string("it is another program's database")};
  }

  if (!empty) {
    // Still read only: our stamp on a table that is not ours means damage or tampering.
    if (OpenResult prepared = prepare_upsert(db.get(), upsert);
        prepared.kind != OpenKind::kOpened) {
      return prepared;
    }
  }

  std::string journal_mode;
  if ((rc = query_text(db.get(), "PRAGMA journal_mode = WAL", journal_mode)) != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  if (journal_mode != "wal") {
    log_.write("Preference file " + path_.filename().string() +
               " cannot use a write-ahead log (journal mode " + journal_mode +
               "); writes stay durable but are slower");
  }
  // FULL, not NORMAL: in WAL mode NORMAL survives a killed process but may lose the latest
  // writes to a power cut. Writes are few, so the sync on each costs nothing a player notices.
  if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
      SQLITE_OK) {
    return open_failure(rc, db.get());
  }

  if (empty) {
    const std::string create = std::string("BEGIN IMMEDIATE;") + kCreateTable +
                               ";PRAGMA application_id = " + std::to_string(kApplicationId) +
                               ";PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                               ";COMMIT";
    if ((rc = sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
      OpenResult result = open_failure(rc, db.get());
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return result;
    }
    if (OpenResult prepared = prepare_upsert(db.get(), upsert);
        prepared.kind != OpenKind::kOpened) {
      return prepared;
    }
  }
  return load_rows(db.get(), loaded);
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::prepare_upsert(sqlite3* db,
                                                                        StmtHandle& upsert) {
  sqlite3_stmt* raw_upsert = nullptr;
  int rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &raw_upsert, nullptr);
  upsert.reset(raw_upsert);
  if ((rc & 0xff) == SQLITE_ERROR) {
    return {OpenKind::kNotOurs, std::string("its table is not ours (") + sqlite3_errmsg(db) + ")"};
  }
  return rc == SQLITE_OK ? OpenResult{OpenKind::kOpened, {}} : open_failure(rc, db);
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::load_rows(sqlite3* db,
                                                                   MemoryPreferenceStore& loaded) {
  sqlite3_stmt* raw_select = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw_select, nullptr);
  StmtHandle select(raw_select);
  if (rc != SQLITE_OK) {
    if ((rc & 0xff) == SQLITE_ERROR) {
      return {OpenKind::kNotOurs,
              std::string("its table is not ours (") + sqlite3_errmsg(db) + ")"};
    }
    return open_failure(rc, db);
  }
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const std::string key = column_string(select.get(), 0);
    const std::string type = column_string(select.get(), 1);
    const int stored = sqlite3_column_type(select.get(), 2);
    if (type == kTypeInt && stored == SQLITE_INTEGER) {
      std::int64_t value = sqlite3_column_int64(select.get(), 2);
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        loaded.set_int(key, static_cast<int>(value));
        continue;
      }
    } else if (type == kTypeFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      double value = sqlite3_column_double(select.get(), 2);
      if (!std::isfinite(value) || std::fabs(value) <= static_cast<double>(FLT_MAX)) {
        loaded.set_float(key, static_cast<float>(value));
        continue;
      }
    } else if (type == kTypeFloat && stored == SQLITE_NULL) {
      loaded.set_float(key, std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (type == kTypeString && (stored == SQLITE_TEXT || stored == SQLITE_BLOB)) {
      loaded.set_string(key, column_string(select.get(), 2));
      continue;
    }
    log_.write("Preference file " + path_.filename().string() + ": key '" + key +
               "' holds an unreadable value of type '" + type +
               "'; it reads as absent until written again");
  }
  if (rc != SQLITE_DONE) {
    return open_failure(rc, db);
  }
  return {OpenKind::kOpened, {}};
}

void SqlitePreferenceStore::restrict_file_modes() {
  // Files left by an older build, or copied in by hand, may be readable by everyone.
  std::vector<fs::path> files = {path_};
  for (std::string_view companion : kCompanions) {
    files.push_back(with_suffix(path_, companion));
  }
  for (const fs::path& file : files) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || (info.st_mode & 07777) == kFileMode) {
      continue;
    }
    if (::chmod(file.c_str(), kFileMode) != 0) {
      log_.write("Could not make " + file.string() +
                 " private to the player: " + std::strerror(errno));
    }
  }
}

fs::path SqlitePreferenceStore::move_aside(std::string& error) {
  const std::string base = path_.string() + ".damaged-" + utc_stamp(utc_now_());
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
    if (!rename_no_replace(path_, target)) {
      if (errno == EEXIST) {
        continue;
      }
      error = std::strerror(errno);
      return {};
    }
    for (std::string_view companion : kCompanions) {
      const fs::path from = with_suffix(path_, companion);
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

void SqlitePreferenceStore::save(std::string_view key, const char* type,
                                 const std::function<int(sqlite3_stmt*)>& bind_value) {
  if (!db_) {
    return;  // Opening already said that progress will not be saved.
  }
  sqlite3_stmt* stmt = upsert_.get();
  int rc = bind_text(stmt, 1, key);
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
  }
  if (rc == SQLITE_OK) {
    rc = bind_value(stmt);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
  }
  if (rc != SQLITE_DONE) {
    log_.write("Could not save preference '" + std::string(key) + "' to " + path_.string() + ": " +
               sqlite3_errmsg(db_.get()) + "; the value is kept for this launch only");
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace po
