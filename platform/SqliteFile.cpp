#include "platform/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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
// log or journal left behind would be replayed into the fresh file.
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

// Codes that say the bytes are not a database we can read. Any other failure (a busy file, a
// failing disk) leaves the file where it is.
bool means_damaged(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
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

std::string utc_format(std::chrono::system_clock::time_point when, const char* format) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  if (::gmtime_r(&seconds, &parts) == nullptr) {
    return "unknown-time";
  }
  std::array<char, 32> text{};
  size_t length = std::strftime(text.data(), text.size(), format, &parts);
  return std::string(text.data(), length);
}

// "Preference file" inside a sentence.
std::string in_sentence(const std::string& label) {
  std::string text = label;
  if (!text.empty()) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

}  // namespace

std::string utc_file_stamp(std::chrono::system_clock::time_point when) {
  return utc_format(when, "%Y%m%dT%H%M%SZ");
}

std::string utc_iso_time(std::chrono::system_clock::time_point when) {
  return utc_format(when, "%Y-%m-%dT%H:%M:%SZ");
}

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

SqliteFile::~SqliteFile() = default;

void SqliteFile::open(const Loader& load) {
  assert(!opened_ && "a file is opened once");
  opened_ = true;
  // Named without their folder: the log reads the same wherever the data folder is, and the
  // moved file always sits beside the original.
  const std::string where = name();
  const std::string lost = "; " + def_.loss + " this launch";
  OpenResult first = open_file(load);
  if (first.kind == OpenKind::kOpened) {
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
  OpenResult fresh = open_file(load);
  if (fresh.kind == OpenKind::kOpened) {
    log_.write(def_.label + " " + where + " is unusable: " + first.reason + "; moved it to " +
               moved.filename().string() + " beside it and started a fresh store");
    return;
  }
  log_.write(def_.label + " " + where + " is unusable: " + first.reason + "; moved it to " +
             moved.filename().string() +
             " beside it, but could not start a fresh store: " + fresh.reason + lost);
}

SqliteFile::OpenResult SqliteFile::open_file(const Loader& load) {
  // Created here rather than by SQLite so that the file is never readable by others, not even
  // for a moment; SQLite gives its companion files the mode of the main file.
  int fd = ::open(def_.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    int error = errno;
    if (error == EISDIR) {
      return {OpenKind::kNotOurs, "it is a directory"};
    }
    // A file the game may not open (left behind by another user, say) is kept, moved aside,
    // and a fresh file takes its place; a folder it may not write has no file at all.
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
  OpenResult result = open_database(db, load);
  if (result.kind == OpenKind::kOpened) {
    db_ = std::move(db);
  }
  return result;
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

SqliteFile::OpenResult SqliteFile::open_database(DbHandle& db, const Loader& load) {
  sqlite3* raw_db = nullptr;
  // A handle comes back even when opening fails, and must be closed all the same.
  int rc = sqlite3_open_v2(def_.path.c_str(), &raw_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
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

  std::string journal_mode;
  if ((rc = query_text(db.get(), "PRAGMA journal_mode = WAL", journal_mode)) != SQLITE_OK) {
    return open_failure(rc, db.get());
  }
  if (journal_mode != "wal") {
    log_.write(def_.label + " " + name() + " cannot use a write-ahead log (journal mode " +
               journal_mode + "); writes stay durable but are slower");
  }
  // FULL, not NORMAL: in WAL mode NORMAL survives a killed process but may lose the latest
  // writes to a power cut. Writes are few, so the sync on each costs nothing a player notices.
  if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
      SQLITE_OK) {
    return open_failure(rc, db.get());
  }

  if (empty) {
    const std::string create = "BEGIN IMMEDIATE;" + def_.create_tables +
                               ";PRAGMA application_id = " + std::to_string(def_.application_id) +
                               ";PRAGMA user_version = " + std::to_string(def_.schema_version) +
                               ";COMMIT";
    if ((rc = sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
      OpenResult result = open_failure(rc, db.get());
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return result;
    }
    return load(db.get());
  }
  return {};
}

void SqliteFile::restrict_file_modes() {
  // Files left by an older build, or copied in by hand, may be readable by everyone.
  std::vector<fs::path> files = {def_.path};
  for (std::string_view companion : kCompanions) {
    files.push_back(with_suffix(def_.path, companion));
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
