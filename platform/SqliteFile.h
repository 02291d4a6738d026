#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DebugLog.h"

struct sqlite3;
struct sqlite3_stmt;

namespace po {

// The wall clock in UTC as the platform's files see it; injected so that tests fix the time.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// 20261222T223000Z: sorts by time and is safe in any file name.
std::string utc_file_stamp(std::chrono::system_clock::time_point when);
// 2026-12-22T22:30:00Z, the form dates are stored in.
std::string utc_iso_time(std::chrono::system_clock::time_point when);

// One SQLite file holding some of the player's data, opened the way every such file of the game
// is: created readable by the player only (0600, the companion files too), in write-ahead-log
// mode with full syncs, so a committed write survives a kill, a crash or a power cut; stamped
// with an application id and a schema version so that our files are told apart from others.
//
// Opening never fails. A file that is damaged or belongs to another program is moved aside as
// `<file>.damaged-<UTC time>` with its companions (never over an existing file) and a fresh file
// takes its place. When no file can be used at all (unwritable folder, a file in use or written
// by a newer version of the game) there is no database for this launch and the file is left
// alone. Each of these is reported in one line to the debug log.
class SqliteFile {
 public:
  struct Def {
    std::filesystem::path path;
    std::int32_t application_id = 0;
    int schema_version = 1;
    // Creates the tables of a fresh file, inside the transaction that stamps it.
    std::string create_tables;
    // Starts the log lines about the file, e.g. "Preference file".
    std::string label;
    // What the player loses when no file can be used, e.g. "progress will not be saved".
    std::string loss;
  };

  // How one attempt to open the file ended: kNotOurs means the file is damaged or another
  // program's, and is to be moved aside; kUnavailable means it must be left alone.
  enum class OpenKind { kOpened, kNotOurs, kUnavailable };
  // `reason` is empty when the file opened.
  struct OpenResult {
    OpenKind kind = OpenKind::kOpened;
    std::string reason;
  };

  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

  // Called on a database that is ours once its tables exist: prepares the owner's statements and
  // reads its rows. For a file that was already there this happens before anything is written to
  // it, so a table that turns out not to be ours (kNotOurs) leaves the file untouched for the move
  // aside. It may be called a second time, on the fresh file, and must then start over.
  using Loader = std::function<OpenResult(sqlite3* db)>;

  // `log` must outlive the file; `utc_now` dates the name of a file moved aside.
  SqliteFile(Def def, DebugLog& log, UtcClock utc_now);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // Opens (or repairs) the file; call once. The owner's statements prepared by `load` must be
  // finalised when this is not persistent afterwards, and before the file goes in any case.
  void open(const Loader& load);

  // Null when this launch has no file.
  sqlite3* db() const { return db_.get(); }
  bool is_persistent() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return def_.path; }
  // The file's name without its folder, as log lines name it.
  std::string name() const { return def_.path.filename().string(); }
  const std::string& label() const { return def_.label; }
  DebugLog& log() const { return log_; }

  // Helpers for the owner's statements. ---------------------------------------------------
  // Damaged for the codes that say the bytes are not a database we can read.
  static OpenResult open_failure(int rc, sqlite3* db);
  // Prepares `sql` to be kept for the whole launch; a statement that does not fit the tables
  // means the tables are not ours.
  static OpenResult prepare(sqlite3* db, const char* sql, Statement& out);
  // The text is bound without a copy: the caller steps the statement and clears its bindings
  // before the buffer can change. An empty view binds "", never NULL.
  static int bind_text(sqlite3_stmt* stmt, int index, std::string_view text);
  static std::string column_string(sqlite3_stmt* stmt, int column);
  // Steps a prepared write once and resets it: empty when it was stored, else why not.
  static std::string step_write(sqlite3_stmt* stmt);

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

  OpenResult open_file(const Loader& load);
  // Judges the first bytes of the open file `fd` of `size` bytes before SQLite touches it.
  OpenResult check_header(int fd, std::int64_t size) const;
  OpenResult open_database(DbHandle& db, const Loader& load);
  void restrict_file_modes();
  // The new path, or empty with `error` set.
  std::filesystem::path move_aside(std::string& error);

  // Set at construction.
  Def def_;
  DebugLog& log_;
  UtcClock utc_now_;
  bool opened_ = false;
  // Null when this launch has no file.
  DbHandle db_;
};

}  // namespace po
