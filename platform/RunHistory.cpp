/*
 * Keeps finished runs in a list and mirrors them to an SQLite table. At construction the file is
 * opened, and load prepares the insert statement and reads the stored rows, checking each value.
 * After that, add appends to the list at once and posts the insert to the background writer, whose
 * errors come back as texts that deliver_answers logs on the calling thread. The writer pointer
 * doubles as the switch for saving: while it is null, added runs stay in memory.
 */
#include "platform/RunHistory.h"

#include <sqlite3.h>

#include <cassert>
#include <cctype>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/BackgroundWriter.h"
#include "platform/UtcTime.h"

namespace po {
namespace {

// The row id keeps the runs in the order they ended, whatever their clocks said.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS runs ("
    " id INTEGER PRIMARY KEY,"
    " ended TEXT NOT NULL, seconds INTEGER NOT NULL, wave INTEGER NOT NULL,"
    " hazard TEXT NOT NULL, coins INTEGER NOT NULL, head INTEGER NOT NULL,"
    " continued INTEGER NOT NULL"
    ")";
// Parameters 1 to 7 are bound by number in add, so a change of order here must be made there too.
constexpr char kInsert[] =
    "INSERT INTO runs (ended, seconds, wave, hazard, coins, head, continued)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// read_row addresses these columns by position from 0, so `ended` is 0 and `continued` is 6; the
// id only sorts.
constexpr char kSelect[] =
    "SELECT ended, seconds, wave, hazard, coins, head, continued FROM runs ORDER BY id";

// A row above these limits counts as unreadable, so a new wave or head number needs a higher limit
// here, or its runs are left out at the next launch.
constexpr int kLastWave = 10;
constexpr int kLastHead = 26;

SqliteFile::Def file_def(std::filesystem::path path) {
  return {.path = std::move(path),
          .application_id = RunHistory::kApplicationId,
          .schema_version = RunHistory::kSchemaVersion,
          .create_tables = kCreateTable,
          .label = "History file",
          .loss = "finished runs will not be kept"};
}

// 2026-10-31T20:01:05Z, digits where the digits go.
bool is_iso_time(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size())
    return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
      return false;
  }
  return true;
}

// The integer in `column` when it is stored as one and lies in [low, high].
std::optional<int> int_in(sqlite3_stmt* stmt, int column, std::int64_t low, std::int64_t high) {
  // SQLite lets a column declared INTEGER hold other types, so the table definition proves nothing
  // about a row.
  if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER)
    return std::nullopt;
  // Read as 64 bits so that the range check sees the real value: 4294967297 cut to 32 bits would
  // be 1 and pass.
  const std::int64_t value = sqlite3_column_int64(stmt, column);
  if (value < low || value > high)
    return std::nullopt;
  return static_cast<int>(value);
}

// The run in the statement's row, or nothing when any of it is not what the game writes.
std::optional<RunRecord> read_row(sqlite3_stmt* stmt) {
  constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();
  if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 3) != SQLITE_TEXT)
    return std::nullopt;
  RunRecord run;
  run.ended = SqliteFile::column_string(stmt, 0);
  run.hazard = SqliteFile::column_string(stmt, 3);
  const std::optional<int> seconds = int_in(stmt, 1, 0, kMaxInt);
  const std::optional<int> wave = int_in(stmt, 2, 1, kLastWave);
  const std::optional<int> coins = int_in(stmt, 4, 0, kMaxInt);
  const std::optional<int> head = int_in(stmt, 5, 0, kLastHead);
  const std::optional<int> continued = int_in(stmt, 6, 0, 1);
  if (!is_iso_time(run.ended) || !seconds || !wave || !coins || !head || !continued)
    return std::nullopt;
  run.seconds = *seconds;
  run.wave = *wave;
  run.coins = *coins;
  run.head = *head;
  run.continued = *continued == 1;
  return run;
}

}  // namespace

RunHistory::RunHistory(std::filesystem::path path, DebugLog& log, UtcClock utc_now)
    : log_(log), utc_now_(utc_now), file_(file_def(std::move(path)), log, std::move(utc_now)) {
  assert(utc_now_);
  file_.open([this](sqlite3* db) { return load(db); });
  if (!file_.is_persistent())
    insert_.reset();
  if (!file_.loaded())
    runs_.clear();  // rows read from a file that then failed to open are not this launch's
  if (file_.is_persistent())
    writer_ = std::make_unique<BackgroundWriter>();
}

// Defined here because the header only forward-declares BackgroundWriter, and unique_ptr needs the
// full type to delete it.
RunHistory::~RunHistory() {
  // Every run added is written before the statement and the file go.
  flush();
  writer_.reset();
}

void RunHistory::add(RunRecord run) {
  if (run.ended.empty())
    run.ended = utc_iso_time(utc_now_());
  // Copied into the list first, since the job below takes the record itself to the writer's
  // thread.
  runs_.push_back(run);
  deliver_answers();
  if (!writer_)
    return;  // opening already said that nothing will be kept
  writer_->post([this, run = std::move(run)]() -> std::string {
    sqlite3_stmt* stmt = insert_.get();
    SqliteFile::bind_text(stmt, 1, run.ended);
    sqlite3_bind_int64(stmt, 2, run.seconds);
    sqlite3_bind_int64(stmt, 3, run.wave);
    SqliteFile::bind_text(stmt, 4, run.hazard);
    sqlite3_bind_int64(stmt, 5, run.coins);
    sqlite3_bind_int64(stmt, 6, run.head);
    sqlite3_bind_int64(stmt, 7, run.continued ? 1 : 0);
    if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
      return "Could not save the run of " + std::to_string(run.seconds) + " s to " + file_.name() +
             ": " + error + "; it is kept for this launch only";
    }
    return {};
  });
}

void RunHistory::deliver_answers() {
  if (!writer_)
    return;
  for (const std::string& error : writer_->take_errors()) log_.write(error);
}

void RunHistory::flush() {
  if (!writer_)
    return;
  // The wait comes before the errors are collected; otherwise a failure of the last write would
  // miss this flush.
  writer_->wait_idle();
  deliver_answers();
}

void RunHistory::keep_in_memory() {
  // Runs added earlier still reach the file; from here on add finds no writer and stops after the
  // list.
  flush();
  writer_.reset();
}

SqliteFile::OpenResult RunHistory::load(sqlite3* db) {
  runs_.clear();
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kInsert, insert_);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  SqliteFile::Statement select;
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kSelect, select);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  int rc;
  int unreadable = 0;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    if (std::optional<RunRecord> run = read_row(select.get())) {
      runs_.push_back(std::move(*run));
    } else {
      ++unreadable;
    }
  }
  // Any other result means that reading stopped midway, so the rows so far are not the whole
  // history; the constructor drops them if the file does not count as loaded.
  if (rc != SQLITE_DONE)
    return SqliteFile::open_failure(rc, db);
  if (unreadable > 0) {
    log_.write(file_.label() + " " + file_.name() + ": " + std::to_string(unreadable) +
               " unreadable runs left out of the history");
  }
  return {};
}

}  // namespace po
