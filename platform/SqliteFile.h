#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DebugLog.h"
#include "platform/UtcTime.h"

struct sqlite3;
struct sqlite3_stmt;

namespace po {

// One SQLite file holding some of the player's data, opened the way every such file of the game
// is: created readable by the player only (0600, the companion files too), in write-ahead-log
// mode with normal syncs, and stamped with an application id and a schema version so that our
// files are told apart from others. A committed write is in the log when its call returns: it
// survives the game being killed or crashing. Only a power cut or a crash of the whole system
// can drop the last writes before the log is synced at a checkpoint; it never damages the file.
// A write costs about ten microseconds instead of a sync of the disk on every one, and the
// checkpoints, which sync, run on a thread of their own.
//
// Opening never fails. A file that is damaged or belongs to another program is moved aside as
// `<file>.damaged-<UTC time>` with its companions (never over an existing file) and a fresh file
// takes its place. A file of ours that can be read but not written (the player made it
// read-only, say) is read and left exactly as it is: this launch uses its values and writes
// nothing. When no file can be used at all (no folder to create it in, a file that stays busy or
// was written by a newer version of the game) there is no database for this launch and the file
// is left alone. Each of these is reported in one line to the debug log.
//
// Two launches may open the same file at once: opening holds a lock of its own on the file, so
// one creates or repairs it while the other waits, and a busy or locked file is never taken for
// damage. The opening lock is an open-file-description lock on a descriptor of its own: other
// connections to the file, in this process (the checkpoint thread's) or another, neither take
// it nor drop it; SQLite shares its own locks among the connections of a process, so closing
// one never drops another's.
class SqliteFile {
 public:
  struct Def {
    std::filesystem::path path;
    std::int32_t application_id = 0;
    int schema_version = 1;
    // Creates the tables of a fresh file (CREATE ... IF NOT EXISTS), inside the transaction that
    // stamps it.
    std::string create_tables;
    // Starts the log lines about the file, e.g. "Preference file".
    std::string label;
    // What the player loses when no file can be used, e.g. "progress will not be saved".
    std::string loss;
  };

  // How one attempt to open the file ended: kNotOurs means the file is damaged or another
  // program's, and is to be moved aside; kUnavailable means it must be left alone; kCannotWrite
  // means it could not be opened for writing, and is to be tried for reading only.
  enum class OpenKind { kOpened, kNotOurs, kUnavailable, kCannotWrite };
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
  // aside. It may be called again (on a read-only connection, on the fresh file) and must then
  // start over. It is not called on an empty file that cannot be written.
  using Loader = std::function<OpenResult(sqlite3* db)>;

  // `log` must outlive the file; `utc_now` dates the name of a file moved aside.
  SqliteFile(Def def, DebugLog& log, UtcClock utc_now);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // Opens (or repairs) the file; call once. The owner's statements prepared by `load` must be
  // finalised when this is not persistent afterwards, and before the file goes in any case.
  void open(const Loader& load);

  // Null when this launch writes nothing to the file.
  sqlite3* db() const { return db_.get(); }
  // True when writes reach the file.
  bool is_persistent() const { return db_ != nullptr; }
  // True when the rows `load` read last are this launch's: the file opened, writable or not.
  bool loaded() const { return loaded_; }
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

  // Closes on destruction; -1 when empty.
  class Descriptor {
   public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return fd_; }

   private:
    int fd_ = -1;
  };
  // How SQLite may reach the file: kImmutable reads it without any lock or companion file, for
  // a folder the game may not write in.
  enum class Access { kReadWrite, kReadOnly, kImmutable };

  // `held` keeps the file open and locked against other launches opening it; it must stay
  // open until any connection this makes is closed.
  OpenResult open_file(const Loader& load, Descriptor& held);
  // Opens the file at the path (creating it when the folder allows) and takes the opening
  // lock. `cannot_write` is why it is open for reading only, empty when it is writable.
  OpenResult open_locked(Descriptor& held, std::string& cannot_write) const;
  // Judges the first bytes of the open file `fd` of `size` bytes before SQLite touches it.
  OpenResult check_header(int fd, std::int64_t size) const;
  OpenResult open_database(DbHandle& db, const Loader& load, Access access);
  // Creates the tables of an empty file and stamps it, in one transaction.
  OpenResult create_and_stamp(sqlite3* db);
  // Moves the checkpoints of the write-ahead log off the thread that writes.
  void start_checkpoints();
  void restrict_file_modes();
  // The new path, or empty with `error` set.
  std::filesystem::path move_aside(std::string& error);

  // Set at construction.
  Def def_;
  DebugLog& log_;
  UtcClock utc_now_;
  bool opened_ = false;
  bool loaded_ = false;
  // The opened file, kept open while SQLite has it: closing a descriptor of a file drops the
  // locks the process holds on it.
  Descriptor held_;
  // Null when this launch writes nothing to the file.
  DbHandle db_;
  class Checkpointer;
  // Null without a write-ahead log to copy into the file.
  std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace po
