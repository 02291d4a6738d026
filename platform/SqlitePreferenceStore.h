#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/DebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/PreferenceStore.h"
#include "platform/SqliteFile.h"

struct sqlite3;
struct sqlite3_stmt;

namespace po {

// The player's progress on disk: one SQLite file (the game uses `<data dir>/prefs.sqlite3`),
// readable by the player only, with the durability of SqliteFile: a write is in the file's
// write-ahead log when its call returns and survives the game being killed or crashing.
//
// The whole file is read into memory at opening; reads never touch the disk. Each write is its
// own transaction, and a batch is one transaction for all of its writes: the game killed before
// its commit leaves the file as it was before the batch. A write that fails is logged and still
// reads back for this launch; so does the rest of its batch, which is then not saved either, so
// that the file never holds part of one. A row that
// cannot be read (a value of the wrong type, a type the game does not know) is one bad key: it
// is logged and reads as absent until written again, and the rest of the store stands. So is a
// key read as another type than it holds, logged once.
//
// Opening never fails. A file that is damaged or belongs to another program is moved aside as
// `<file>.damaged-<UTC time>` (never over an existing file) and a fresh store takes its place.
// A read-only file is read and left as it is: this launch runs on its values and saves nothing.
// When no file can be used at all (no folder to create it in, a file that stays busy or was
// written by a newer version of the game), the store runs from memory for this launch and leaves
// the file alone. Each of these is reported in one line to the debug log.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  using UtcClock = po::UtcClock;

  // Stamped into the file header so that our files are told apart from any other database.
  static constexpr std::int32_t kApplicationId = 0x504F7066;  // "POpf"
  static constexpr int kSchemaVersion = 1;

  // `log` must outlive the store; `utc_now` dates the name of a file moved aside.
  SqlitePreferenceStore(std::filesystem::path path, DebugLog& log, UtcClock utc_now);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  bool has_key(std::string_view key) const override;
  int get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;

  // False when this launch saves nothing.
  bool is_persistent() const { return file_.is_persistent(); }

 protected:
  void begin_batch() override;
  bool end_batch(bool keep) override;

 private:
  // Prepares the write and reads every row into `loading_`; a row that cannot be read is logged
  // and skipped, never fatal.
  SqliteFile::OpenResult load(sqlite3* db);
  // Writes one row; `bind_value` binds parameter 3. Logs when the row was not stored.
  void save(std::string_view key, const char* type,
            const std::function<int(sqlite3_stmt*)>& bind_value);
  // Logs, once per key, a read of `key` as another type than it holds.
  void check_type(std::string_view key, std::string_view wanted) const;

  // Declared before the statement, which must go first.
  SqliteFile file_;
  // Null when this launch runs from memory only.
  SqliteFile::Statement upsert_;
  // The file's rows while it is being opened.
  MemoryPreferenceStore loading_;
  // The file's rows plus every write of this launch, durable or not.
  MemoryPreferenceStore cache_;
  // The cache's batch while one is open here.
  std::optional<Batch> cache_batch_;
  // Within a batch: true while its transaction stands and its writes go into it.
  bool batch_saving_ = false;
  // Keys already logged for being read as another type.
  mutable std::set<std::string, std::less<>> mistyped_;
};

}  // namespace po
