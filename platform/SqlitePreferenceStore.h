#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/BackgroundWriter.h"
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
//
// Writing in the background (Writing::kInTheBackground, as the game does), a write costs its
// caller no file access at all: reads see it at once, and a thread of the store's own writes it,
// one write (or whole batch) after another in the order they were made, each its own
// transaction as above. What waits for the writes (when_written) runs on the caller's thread from
// deliver_written() (the frame loop calls it every frame) or wait_written(), once the writer has
// stored them: a write reported that way survives the game being killed. A failed write is
// logged there too, with the same line as on the caller; what waited for a batch that could not
// be stored never runs. Closing writes everything still waiting and logs what failed.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  using UtcClock = po::UtcClock;

  // Where the file writes happen.
  enum class Writing {
    // Inside each write's call.
    kOnTheCaller,
    // On the store's own thread, in order.
    kInTheBackground,
  };

  // Where what waits for the background writer keeps its place among what the game reports (its
  // event log), so that it reads as if it had run at once.
  class ReportPlaces {
   public:
    virtual ~ReportPlaces() = default;
    // Keeps a place for an action that runs later; returns its name.
    virtual std::uint64_t keep() = 0;
    // Runs `action` in the place, then gives the place up; an empty action only gives it up.
    virtual void fill(std::uint64_t place, const std::function<void()>& action) = 0;
  };

  // Stamped into the file header so that our files are told apart from any other database.
  static constexpr std::int32_t kApplicationId = 0x504F7066;  // "POpf"
  static constexpr int kSchemaVersion = 1;

  // `log` must outlive the store; `utc_now` dates the name of a file moved aside.
  SqlitePreferenceStore(std::filesystem::path path, DebugLog& log, UtcClock utc_now,
                        Writing writing = Writing::kOnTheCaller);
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

  // Writing in the background: runs, in order, what waited for writes the writer has now
  // stored, and logs the writes that failed. Cheap when nothing waits. Elsewhere, nothing to do.
  void deliver_written();
  // Waits until every write made so far is stored (or failed), then delivers as above.
  void wait_written();
  // Null (the default): what waits runs without a place kept. `places` must outlive the store;
  // set it before the first write.
  void set_report_places(ReportPlaces* places) { places_ = places; }

 protected:
  void begin_batch() override;
  bool end_batch(bool keep) override;
  void once_written(std::function<void()> action, bool of_batch) override;

 private:
  using Value = std::variant<int, float, std::string>;
  // A write for the background writer.
  struct Row {
    std::string key;
    const char* type;
    Value value;
  };
  // An action waiting for the writer to have run `job` (counted from 1).
  struct Waiting {
    std::uint64_t job = 0;
    bool of_batch = false;
    std::uint64_t place = 0;
    std::function<void()> action;
  };

  // Prepares the write and reads every row into `loading_`; a row that cannot be read is logged
  // and skipped, never fatal.
  SqliteFile::OpenResult load(sqlite3* db);
  void set(std::string_view key, const char* type, Value value);
  // Writes one row on the caller's thread. Logs when the row was not stored.
  void save(std::string_view key, const char* type, const Value& value);
  // Writes one row with the prepared statement: empty when it was stored, otherwise the line
  // that says why not. Safe on the writer's thread (it logs nothing).
  std::string write_row(std::string_view key, const char* type, const Value& value);
  // The background writer's job for one batch: its lines for the log, empty when stored.
  std::string write_batch(const std::vector<Row>& rows);
  void post(std::function<std::string()> job);
  void log_writer_errors();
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

  // Writing in the background. ----------------------------------------------------------
  // Set at construction.
  Writing writing_;
  // Null when not in the background or not saving.
  ReportPlaces* places_ = nullptr;
  // The open batch's writes, for the writer at its commit.
  std::vector<Row> batch_rows_;
  // Jobs posted to the writer so far.
  std::uint64_t posted_ = 0;
  // Waiting for the writer, in the order they came.
  std::deque<Waiting> waiting_;
  // Batch jobs the writer could not store: filled by the writer under the lock, read by the
  // caller once the writer has counted them done.
  std::mutex failed_mutex_;
  std::set<std::uint64_t> failed_;
  // Null unless writing in the background to a file. Last: it goes first, with every write
  // done, while the statement still stands.
  std::unique_ptr<BackgroundWriter> writer_;
};

}  // namespace po
