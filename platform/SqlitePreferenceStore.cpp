#include "platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace po {
namespace {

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

// The store's file as SqliteFile opens it.
SqliteFile::Def file_def(std::filesystem::path path) {
  return {.path = std::move(path),
          .application_id = SqlitePreferenceStore::kApplicationId,
          .schema_version = SqlitePreferenceStore::kSchemaVersion,
          .create_tables = kCreateTable,
          .label = "Preference file",
          .loss = "progress will not be saved"};
}

// Binds a value as parameter 3 of the upsert.
int bind_value(sqlite3_stmt* stmt, const std::variant<int, float, std::string>& value) {
  if (const int* i = std::get_if<int>(&value)) {
    return sqlite3_bind_int64(stmt, 3, *i);
  }
  if (const float* f = std::get_if<float>(&value)) {
    // SQLite turns a NaN into NULL; a float row holding NULL reads back as NaN. Any other float
    // survives the round trip through double exactly.
    return std::isnan(*f) ? sqlite3_bind_null(stmt, 3)
                          : sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
  }
  return SqliteFile::bind_text(stmt, 3, std::get<std::string>(value));
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, DebugLog& log,
                                             UtcClock utc_now, Writing writing)
    : file_(file_def(std::move(path)), log, std::move(utc_now)), writing_(writing) {
  file_.open([this](sqlite3* db) { return load(db); });
  if (file_.loaded()) {
    cache_ = std::move(loading_);
  }
  if (!file_.is_persistent()) {
    upsert_.reset();
  }
  loading_ = MemoryPreferenceStore();
  if (upsert_ && writing_ == Writing::kInTheBackground) {
    writer_ = std::make_unique<BackgroundWriter>();
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (!writer_) {
    return;
  }
  // Every write made is stored before the file closes, and a failure still reaches the log.
  // What waits for them does not run (what it would report to may be gone; flush first to have
  // it run), but gives its place up.
  writer_->wait_idle();
  log_writer_errors();
  writer_.reset();
  for (Waiting& w : waiting_) {
    if (places_ && w.place != 0) {
      places_->fill(w.place, {});
    }
  }
}

bool SqlitePreferenceStore::has_key(std::string_view key) const {
  return cache_.has_key(key);
}

int SqlitePreferenceStore::get_int(std::string_view key) const {
  check_type(key, kTypeInt);
  return cache_.get_int(key);
}

float SqlitePreferenceStore::get_float(std::string_view key) const {
  check_type(key, kTypeFloat);
  return cache_.get_float(key);
}

std::string SqlitePreferenceStore::get_string(std::string_view key) const {
  check_type(key, kTypeString);
  return cache_.get_string(key);
}

void SqlitePreferenceStore::set_int(std::string_view key, int value) {
  cache_.set_int(key, value);
  set(key, kTypeInt, value);
}

void SqlitePreferenceStore::set_float(std::string_view key, float value) {
  cache_.set_float(key, value);
  set(key, kTypeFloat, value);
}

void SqlitePreferenceStore::set_string(std::string_view key, std::string_view value) {
  cache_.set_string(key, value);
  set(key, kTypeString, std::string(value));
}

void SqlitePreferenceStore::deliver_written() {
  if (!writer_) {
    return;
  }
  // A failure is logged before what waited for the write is reported.
  const std::uint64_t done = writer_->jobs_done();
  log_writer_errors();
  if (waiting_.empty()) {
    return;
  }
  std::set<std::uint64_t> failed;
  {
    std::lock_guard lock(failed_mutex_);
    failed.swap(failed_);
  }
  // An action may write again: what it adds waits for a job not yet done, behind this one.
  while (!waiting_.empty() && waiting_.front().job <= done) {
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    const bool runs = !(w.of_batch && failed.count(w.job) > 0);
    if (places_ && w.place != 0) {
      places_->fill(w.place, runs ? w.action : std::function<void()>());
    } else if (runs) {
      w.action();
    }
  }
  // Failures of jobs that actions still wait for go back for later; no action can come to wait
  // for an earlier one.
  const std::uint64_t first_waiting = waiting_.empty() ? done + 1 : waiting_.front().job;
  failed.erase(failed.begin(), failed.lower_bound(first_waiting));
  if (!failed.empty()) {
    std::lock_guard lock(failed_mutex_);
    failed_.merge(failed);
  }
}

void SqlitePreferenceStore::wait_written() {
  if (!writer_) {
    return;
  }
  writer_->wait_idle();
  deliver_written();
}

SqliteFile::OpenResult SqlitePreferenceStore::load(sqlite3* db) {
  loading_ = MemoryPreferenceStore();
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kUpsert, upsert_);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  SqliteFile::Statement select;
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kSelectAll, select);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const std::string key = SqliteFile::column_string(select.get(), 0);
    const std::string type = SqliteFile::column_string(select.get(), 1);
    const int stored = sqlite3_column_type(select.get(), 2);
    if (type == kTypeInt && stored == SQLITE_INTEGER) {
      std::int64_t value = sqlite3_column_int64(select.get(), 2);
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        loading_.set_int(key, static_cast<int>(value));
        continue;
      }
    } else if (type == kTypeFloat && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      double value = sqlite3_column_double(select.get(), 2);
      if (!std::isfinite(value) || std::fabs(value) <= static_cast<double>(FLT_MAX)) {
        loading_.set_float(key, static_cast<float>(value));
        continue;
      }
    } else if (type == kTypeFloat && stored == SQLITE_NULL) {
      loading_.set_float(key, std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (type == kTypeString && (stored == SQLITE_TEXT || stored == SQLITE_BLOB)) {
      loading_.set_string(key, SqliteFile::column_string(select.get(), 2));
      continue;
    }
    file_.log().write("Preference file " + file_.name() + ": key '" + key +
                      "' holds an unreadable value of type '" + type +
                      "'; it reads as absent until written again");
  }
  if (rc != SQLITE_DONE) {
    return SqliteFile::open_failure(rc, db);
  }
  return {};
}

void SqlitePreferenceStore::begin_batch() {
  cache_batch_.emplace(cache_);
  batch_saving_ = false;
  batch_rows_.clear();
  if (!upsert_ || writer_) {
    return;  // Opening already said that progress will not be saved, or the writer will.
  }
  // Immediate: the write lock is taken now, so no write of the batch waits for another launch.
  if (sqlite3_exec(file_.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    file_.log().write("Could not start saving preferences together to " + file_.path().string() +
                      ": " + sqlite3_errmsg(file_.db()) +
                      "; the values written together are kept for this launch only");
    return;
  }
  batch_saving_ = true;
}

bool SqlitePreferenceStore::end_batch(bool keep) {
  if (writer_) {
    // The writer stores the batch in one transaction of its own, after every earlier write.
    if (keep) {
      cache_batch_->commit();
      post([this, rows = std::move(batch_rows_)] { return write_batch(rows); });
    }
    batch_rows_.clear();
    cache_batch_.reset();
    return keep;
  }
  // A launch that runs from memory (opening said so) stores its batches there. Otherwise the
  // batch is stored only when its transaction lasted to a commit that went through.
  bool stored = keep && !upsert_;
  if (batch_saving_) {
    batch_saving_ = false;
    if (!keep) {
      sqlite3_exec(file_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (sqlite3_exec(file_.db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      file_.log().write("Could not save preferences written together to " + file_.path().string() +
                        ": " + sqlite3_errmsg(file_.db()) +
                        "; the values are kept for this launch only");
      // A commit that failed may leave its transaction open; none of it is kept in the file.
      if (!sqlite3_get_autocommit(file_.db())) {
        sqlite3_exec(file_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
      }
    } else {
      stored = true;
    }
  }
  if (keep) {
    cache_batch_->commit();
  }
  cache_batch_.reset();
  return stored;
}

void SqlitePreferenceStore::once_written(std::function<void()> action, bool of_batch) {
  if (!writer_) {
    action();
    return;
  }
  // It waits for the last job posted: the write it follows, or the batch just committed.
  waiting_.push_back({.job = posted_,
                      .of_batch = of_batch,
                      .place = places_ ? places_->keep() : 0,
                      .action = std::move(action)});
}

void SqlitePreferenceStore::set(std::string_view key, const char* type, Value value) {
  if (!writer_) {
    save(key, type, value);
    return;
  }
  if (in_batch()) {
    batch_rows_.push_back({std::string(key), type, std::move(value)});
    return;
  }
  post([this, key = std::string(key), type, value = std::move(value)] {
    return write_row(key, type, value);
  });
}

void SqlitePreferenceStore::save(std::string_view key, const char* type, const Value& value) {
  if (!upsert_) {
    return;  // Opening already said that progress will not be saved.
  }
  if (in_batch() && !batch_saving_) {
    return;  // The batch could not be saved, and said so: none of it goes to the file.
  }
  const std::string error = write_row(key, type, value);
  if (error.empty()) {
    return;
  }
  file_.log().write(error);
  if (batch_saving_) {
    // The values written with it would be saved without it: the batch's transaction goes, and
    // the batch's other values are kept for this launch only, like this one.
    file_.log().write("Preference file " + file_.name() + ": the values written together with '" +
                      std::string(key) + "' are kept for this launch only");
    sqlite3_exec(file_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    batch_saving_ = false;
  }
}

std::string SqlitePreferenceStore::write_row(std::string_view key, const char* type,
                                             const Value& value) {
  sqlite3_stmt* stmt = upsert_.get();
  int rc = SqliteFile::bind_text(stmt, 1, key);
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
  }
  if (rc == SQLITE_OK) {
    rc = bind_value(stmt, value);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
  }
  std::string error;
  if (rc != SQLITE_DONE) {
    error = "Could not save preference '" + std::string(key) + "' to " + file_.path().string() +
            ": " + sqlite3_errmsg(file_.db()) + "; the value is kept for this launch only";
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return error;
}

std::string SqlitePreferenceStore::write_batch(const std::vector<Row>& rows) {
  // The same steps, and the same lines, as a batch stored on the caller's thread. Lines are
  // separated by a newline; log_writer_errors() writes each on its own.
  sqlite3* db = file_.db();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return "Could not start saving preferences together to " + file_.path().string() + ": " +
           sqlite3_errmsg(db) + "; the values written together are kept for this launch only";
  }
  for (const Row& row : rows) {
    if (std::string error = write_row(row.key, row.type, row.value); !error.empty()) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return error + "\nPreference file " + file_.name() + ": the values written together with '" +
             row.key + "' are kept for this launch only";
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string error = "Could not save preferences written together to " + file_.path().string() +
                        ": " + sqlite3_errmsg(db) + "; the values are kept for this launch only";
    if (!sqlite3_get_autocommit(db)) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return error;
  }
  return {};
}

void SqlitePreferenceStore::post(std::function<std::string()> job) {
  const std::uint64_t number = ++posted_;
  writer_->post([this, number, job = std::move(job)] {
    std::string error = job();
    if (!error.empty()) {
      std::lock_guard lock(failed_mutex_);
      failed_.insert(number);
    }
    return error;
  });
}

void SqlitePreferenceStore::log_writer_errors() {
  for (const std::string& error : writer_->take_errors()) {
    for (std::size_t start = 0;;) {
      const std::size_t end = error.find('\n', start);
      file_.log().write(error.substr(start, end - start));
      if (end == std::string::npos) {
        break;
      }
      start = end + 1;
    }
  }
}

void SqlitePreferenceStore::check_type(std::string_view key, std::string_view wanted) const {
  const std::string_view held = cache_.type_of(key);
  if (held.empty() || held == wanted || !mistyped_.emplace(key).second) {
    return;
  }
  file_.log().write("Preference file " + file_.name() + ": key '" + std::string(key) +
                    "' holds a value of type '" + std::string(held) + "' where the game reads '" +
                    std::string(wanted) + "'; it reads as absent until written again");
}

}  // namespace po
