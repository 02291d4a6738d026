#include "platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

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

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, DebugLog& log,
                                             UtcClock utc_now)
    : file_(file_def(std::move(path)), log, std::move(utc_now)) {
  file_.open([this](sqlite3* db) { return load(db); });
  if (file_.loaded()) {
    cache_ = std::move(loading_);
  }
  if (!file_.is_persistent()) {
    upsert_.reset();
  }
  loading_ = MemoryPreferenceStore();
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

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
  save(key, kTypeString,
       [value](sqlite3_stmt* stmt) { return SqliteFile::bind_text(stmt, 3, value); });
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
  if (!upsert_) {
    return;  // Opening already said that progress will not be saved.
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

void SqlitePreferenceStore::save(std::string_view key, const char* type,
                                 const std::function<int(sqlite3_stmt*)>& bind_value) {
  if (!upsert_) {
    return;  // Opening already said that progress will not be saved.
  }
  if (in_batch() && !batch_saving_) {
    return;  // The batch could not be saved, and said so: none of it goes to the file.
  }
  sqlite3_stmt* stmt = upsert_.get();
  int rc = SqliteFile::bind_text(stmt, 1, key);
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
    file_.log().write("Could not save preference '" + std::string(key) + "' to " +
                      file_.path().string() + ": " + sqlite3_errmsg(file_.db()) +
                      "; the value is kept for this launch only");
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE && batch_saving_) {
    // The values written with it would be saved without it: the batch's transaction goes, and
    // the batch's other values are kept for this launch only, like this one.
    file_.log().write("Preference file " + file_.name() + ": the values written together with '" +
                      std::string(key) + "' are kept for this launch only");
    sqlite3_exec(file_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    batch_saving_ = false;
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
