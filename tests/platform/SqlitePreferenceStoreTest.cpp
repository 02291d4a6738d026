#include "platform/SqlitePreferenceStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EventLog.h"
#include "engine/World.h"
#include "platform/ChildProcess.h"
#include "platform/MemoryDebugLog.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/ScratchDirectory.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kMovedName[] = "prefs.sqlite3.damaged-20261222T223000Z";

// A connection of our own on the file, to see what really is on disk.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  std::string text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return 0;
  }
  return info.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SqlitePreferenceStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "prefs.sqlite3"; }
  fs::path moved(const std::string& suffix = "") const {
    return dir_.path() / (kMovedName + suffix);
  }
  std::unique_ptr<SqlitePreferenceStore> open(const fs::path& path) {
    return std::make_unique<SqlitePreferenceStore>(path, log_, test::fixed_utc_now);
  }
  std::unique_ptr<SqlitePreferenceStore> open() { return open(file()); }

  // A store at file() is ours and keeps what is written to it.
  void expect_working_store_at_file() {
    open()->set_string("sound", "off");
    std::unique_ptr<SqlitePreferenceStore> again = open();
    EXPECT_TRUE(again->is_persistent());
    EXPECT_EQ(again->get_string("sound"), "off");
    EXPECT_EQ(RawDb(file()).text("PRAGMA application_id"),
              std::to_string(SqlitePreferenceStore::kApplicationId));
  }

  test::ScratchDirectory dir_;
  MemoryDebugLog log_;
};

TEST_F(SqlitePreferenceStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // No destructor runs, nothing is closed or checkpointed: only what each write made durable.
    MemoryDebugLog child_log;
    auto* store = new SqlitePreferenceStore(file(), child_log, test::fixed_utc_now);
    store->set_int("coin", 750);
    store->set_float("datacof", 1440.5f);
    store->set_string("head_status", "1;0;0;1");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The writes sit in the write-ahead log, never merged into the main file.
  EXPECT_TRUE(fs::exists(dir_.path() / "prefs.sqlite3-wal"));

  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_EQ(store->get_int("coin"), 750);
  EXPECT_EQ(store->get_float("datacof"), 1440.5f);
  EXPECT_EQ(store->get_string("head_status"), "1;0;0;1");
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(SqlitePreferenceStoreTest, TheFileUsesAWriteAheadLogAndOnlyThePlayerCanReadIt) {
  mode_t old_umask = ::umask(022);
  std::unique_ptr<SqlitePreferenceStore> store = open();
  store->set_int("coin", 1);
  EXPECT_EQ(RawDb(file()).text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(dir_.path() / "prefs.sqlite3-wal"), 0600u);
  EXPECT_EQ(mode_of(dir_.path() / "prefs.sqlite3-shm"), 0600u);
  ::umask(old_umask);
}

TEST_F(SqlitePreferenceStoreTest, AFileReadableByOthersIsMadePrivateAndKeepsItsValues) {
  open()->set_int("best", 93);
  ASSERT_EQ(::chmod(file().c_str(), 0644), 0);

  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(store->get_int("best"), 93);
}

TEST_F(SqlitePreferenceStoreTest, AnEmptyFileBecomesTheStoreWhereItIs) {
  test::write_bytes(file(), "");
  open()->set_int("coin", 5);

  EXPECT_EQ(open()->get_int("coin"), 5);
  EXPECT_THAT(log_.lines(), IsEmpty());
  for (const std::string& name : names_in(dir_.path())) {
    EXPECT_THAT(name, ::testing::Not(HasSubstr("damaged")));
  }
}

struct UnusableFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

class SqlitePreferenceStoreUnusableFile : public SqlitePreferenceStoreTest,
                                          public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(SqlitePreferenceStoreUnusableFile, IsMovedAsideUntouchedAndAFreshStoreTakesItsPlace) {
  GetParam().make(file());
  const std::string before = test::read_bytes(file());

  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_TRUE(store->is_persistent());
  EXPECT_FALSE(store->has_key("coin"));
  store.reset();

  // Compared without printing: a database is kilobytes of mostly zeros.
  EXPECT_TRUE(test::read_bytes(moved()) == before);
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr(file().filename().string() + " is unusable"),
                                HasSubstr("moved it to " + moved().filename().string()),
                                HasSubstr("fresh store"))));
  expect_working_store_at_file();
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePreferenceStoreUnusableFile,
    ::testing::Values(
        UnusableFile{"ShortGarbage",
                     [](const fs::path& path) { test::write_bytes(path, "coin=750\n"); }},
        UnusableFile{"PageOfGarbage",
                     [](const fs::path& path) { test::write_bytes(path, std::string(4096, 'x')); }},
        UnusableFile{"AnotherProgramsDatabase",
                     [](const fs::path& path) {
                       RawDb db(path);
                       db.exec(
                           "CREATE TABLE scores (name TEXT, points INTEGER);"
                           "INSERT INTO scores VALUES ('ghost', 12)");
                     }},
        UnusableFile{"OurStampOnAnotherTable",
                     [](const fs::path& path) {
                       RawDb db(path);
                       db.exec(
                           "CREATE TABLE prefs (name TEXT);"
                           "PRAGMA application_id = " +
                           std::to_string(SqlitePreferenceStore::kApplicationId) +
                           ";PRAGMA user_version = 1");
                     }},
        UnusableFile{"Directory", [](const fs::path& path) { fs::create_directory(path); }}),
    [](const ::testing::TestParamInfo<UnusableFile>& param_info) { return param_info.param.name; });

TEST_F(SqlitePreferenceStoreTest, AMovedAsideFileNeverReplacesAnEarlierOne) {
  test::write_bytes(moved(), "first damaged file");
  test::write_bytes(moved("-1"), "second damaged file");
  // A companion name taken is as good as the name itself: the files must move together.
  test::write_bytes(moved("-2-wal"), "stray log");
  test::write_bytes(file(), "third damaged file");

  open();

  EXPECT_EQ(test::read_bytes(moved()), "first damaged file");
  EXPECT_EQ(test::read_bytes(moved("-1")), "second damaged file");
  EXPECT_EQ(test::read_bytes(moved("-3")), "third damaged file");
  EXPECT_THAT(log_.lines(),
              ElementsAre(HasSubstr("moved it to " + moved("-3").filename().string())));
  expect_working_store_at_file();
}

TEST_F(SqlitePreferenceStoreTest, CompanionFilesMoveWithTheDamagedFile) {
  test::write_bytes(file(), std::string(4096, 'x'));
  test::write_bytes(dir_.path() / "prefs.sqlite3-wal", "old log");
  test::write_bytes(dir_.path() / "prefs.sqlite3-journal", "old journal");

  open();

  EXPECT_EQ(test::read_bytes(moved()), std::string(4096, 'x'));
  EXPECT_EQ(test::read_bytes(moved("-wal")), "old log");
  EXPECT_EQ(test::read_bytes(moved("-journal")), "old journal");
  expect_working_store_at_file();
}

TEST_F(SqlitePreferenceStoreTest, AFileFromANewerGameIsLeftAloneAndTheLaunchRunsFromMemory) {
  open()->set_int("coin", 5000);
  RawDb(file()).exec("PRAGMA user_version = 2");
  const std::string before = test::read_bytes(file());

  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_FALSE(store->is_persistent());
  store->set_int("coin", 10);
  EXPECT_EQ(store->get_int("coin"), 10);
  store.reset();

  EXPECT_TRUE(test::read_bytes(file()) == before);
  EXPECT_FALSE(fs::exists(moved()));
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("newer version"),
                                              HasSubstr("progress will not be saved"))));
}

TEST_F(SqlitePreferenceStoreTest, WithNowhereToWriteTheLaunchRunsFromMemory) {
  test::write_bytes(dir_.path() / "plain_file", "");
  const std::vector<fs::path> unwritable = {
      dir_.path() / "missing_folder" / "prefs.sqlite3",
      dir_.path() / "plain_file" / "prefs.sqlite3",
  };
  for (const fs::path& path : unwritable) {
    SCOPED_TRACE(path.string());
    log_.clear();
    std::unique_ptr<SqlitePreferenceStore> store = open(path);
    EXPECT_FALSE(store->is_persistent());
    store->set_int("coin", 25);
    store->set_string("sound", "off");
    EXPECT_EQ(store->get_int("coin"), 25);
    EXPECT_EQ(store->get_string("sound"), "off");
    // One line at opening, none for each lost write.
    EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr(path.string()),
                                                HasSubstr("progress will not be saved"))));
  }
}

TEST_F(SqlitePreferenceStoreTest, AFailedWriteIsLoggedAndStillReadsBackThisLaunch) {
  std::unique_ptr<SqlitePreferenceStore> store = open();
  RawDb(file()).exec("DROP TABLE prefs");

  store->set_int("coin", 9);

  EXPECT_EQ(store->get_int("coin"), 9);
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr("'coin'"), HasSubstr("kept for this launch only"))));
}

TEST_F(SqlitePreferenceStoreTest, AFailedWriteInABatchKeepsTheWholeBatchOutOfTheFile) {
  open()->set_int("coin", 750);
  std::unique_ptr<SqlitePreferenceStore> store = open();
  // The level cannot be stored, as on a full disk; the coins could.
  RawDb(file()).exec(
      "CREATE TRIGGER no_level BEFORE INSERT ON prefs WHEN NEW.key = 'bomblvl'"
      " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  {
    PreferenceStore::Batch purchase(*store);
    store->set_int("coin", 650);
    store->set_int("bomblvl", 2);
    store->set_int("starlvl", 2);
    purchase.commit();
  }
  // This launch plays on with the purchase; the file keeps none of it.
  EXPECT_EQ(store->get_int("coin"), 650);
  EXPECT_EQ(store->get_int("bomblvl"), 2);
  EXPECT_EQ(store->get_int("starlvl"), 2);
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr("'bomblvl'"), HasSubstr("kept for this launch only")),
                          AllOf(HasSubstr("written together with 'bomblvl'"),
                                HasSubstr("kept for this launch only"))));
  // A single write afterwards is stored again.
  store->set_int("best", 5);
  store.reset();
  store = open();
  EXPECT_EQ(store->get_int("coin"), 750);
  EXPECT_FALSE(store->has_key("bomblvl"));
  EXPECT_FALSE(store->has_key("starlvl"));
  EXPECT_EQ(store->get_int("best"), 5);
}

// While it lives, no file of this process may grow: a commit's write to the write-ahead log
// fails as on a full disk, whoever runs the test (root included).
class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_ = SIG_DFL;
};

TEST_F(SqlitePreferenceStoreTest, ABatchThatCouldNotBeStoredIsNeverReportedAsSaved) {
  struct Case {
    const char* name;
    // The disk fills up at the commit; otherwise one write of the batch is refused.
    bool at_commit;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"a write of the batch fails", false, "written together with 'bomblvl'"},
      {"the commit fails", true, "Could not save preferences written together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_.path() / (std::string(c.name) + ".sqlite3");
    open(path)->set_int("coin", 750);
    log_.clear();
    std::vector<nlohmann::json> reported;
    std::unique_ptr<SqlitePreferenceStore> file_store = open(path);
    ObservedPreferenceStore store(*file_store, [&](std::string_view key, const nlohmann::json& v) {
      reported.push_back({std::string(key), v});
    });
    if (!c.at_commit) {
      RawDb(path).exec(
          "CREATE TRIGGER no_level BEFORE INSERT ON prefs WHEN NEW.key = 'bomblvl'"
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    bool committed = true;
    {
      std::unique_ptr<FullDisk> full;
      PreferenceStore::Batch purchase(store);
      store.set_int("coin", 650);
      store.set_int("bomblvl", 2);
      store.when_written([&] { reported.push_back("coins"); });
      if (c.at_commit) {
        full = std::make_unique<FullDisk>();
      }
      committed = purchase.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_THAT(reported, IsEmpty()) << "nothing of the purchase is reported as saved";
    EXPECT_THAT(log_.lines(), Contains(HasSubstr(c.logged)));
    EXPECT_EQ(store.get_int("coin"), 650) << "the launch plays on with the purchase";
    EXPECT_EQ(store.get_int("bomblvl"), 2);

    // The next write is stored and reported again.
    store.set_int("best", 5);
    EXPECT_EQ(reported, std::vector<nlohmann::json>{nlohmann::json::array({"best", 5})});
    file_store.reset();
    file_store = open(path);
    EXPECT_EQ(file_store->get_int("coin"), 750);
    EXPECT_FALSE(file_store->has_key("bomblvl"));
    EXPECT_EQ(file_store->get_int("best"), 5);
  }
}

TEST_F(SqlitePreferenceStoreTest, QuotesAndSqlInKeysAndValuesStayData) {
  const std::vector<std::string> texts = {
      "'",    "\"", ";",       "it's", "x'; DROP TABLE prefs; --", "Robert'); DELETE FROM prefs;--",
      "%_\\", "?1", "1;0;0;0",
  };
  {
    std::unique_ptr<SqlitePreferenceStore> store = open();
    for (const std::string& text : texts) {
      store->set_string(text, "value of " + text);
    }
  }
  std::unique_ptr<SqlitePreferenceStore> store = open();
  for (const std::string& text : texts) {
    EXPECT_EQ(store->get_string(text), "value of " + text) << text;
  }
  RawDb db(file());
  EXPECT_EQ(db.text("SELECT count(*) FROM prefs"), std::to_string(texts.size()));
  EXPECT_EQ(db.text("SELECT group_concat(name) FROM sqlite_master"), "prefs");
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(SqlitePreferenceStoreTest, RowsThatCannotBeReadAreSkippedAndLeftForTheNextWrite) {
  open()->set_int("best", 40);
  // A type the game does not know breaks the table's CHECK constraint: still one bad key, not
  // a damaged file.
  RawDb(file()).exec(
      "PRAGMA ignore_check_constraints = 1;"
      "INSERT INTO prefs VALUES"
      " ('coin', 'int', 'lots'), ('last', 'int', 1099511627776),"
      " ('datacof', 'float', 1e300), ('head_status', 'string', 7), ('vibr', 'bool', 1)");
  // So does a row without a type, against the NOT NULL constraint (dropped for the insert).
  RawDb(file()).exec(
      "PRAGMA writable_schema = 1;"
      "UPDATE sqlite_schema SET sql = replace(sql, 'type TEXT NOT NULL', 'type TEXT')"
      " WHERE name = 'prefs'");
  RawDb(file()).exec("INSERT INTO prefs VALUES ('sound', NULL, 'on')");
  RawDb(file()).exec(
      "PRAGMA writable_schema = 1;"
      "UPDATE sqlite_schema SET sql = replace(sql, 'type TEXT CHECK', 'type TEXT NOT NULL CHECK')"
      " WHERE name = 'prefs'");

  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_TRUE(store->is_persistent());
  EXPECT_EQ(store->get_int("best"), 40);
  for (const char* key : {"coin", "last", "datacof", "head_status", "sound", "vibr"}) {
    EXPECT_FALSE(store->has_key(key)) << key;
  }
  EXPECT_THAT(log_.lines(),
              ElementsAre(HasSubstr("'coin'"), HasSubstr("'datacof'"), HasSubstr("'head_status'"),
                          HasSubstr("'last'"), HasSubstr("'sound'"),
                          AllOf(HasSubstr("'vibr'"), HasSubstr("'bool'"))));
  EXPECT_EQ(RawDb(file()).text("SELECT value FROM prefs WHERE key = 'coin'"), "lots");
  EXPECT_FALSE(fs::exists(moved()));

  store->set_int("coin", 3);
  store->set_string("sound", "off");
  store->set_string("vibr", "on");
  store.reset();
  log_.clear();
  store = open();
  EXPECT_EQ(store->get_int("coin"), 3);
  EXPECT_EQ(store->get_string("sound"), "off");
  EXPECT_EQ(store->get_string("vibr"), "on");
  EXPECT_THAT(log_.lines(),
              ElementsAre(HasSubstr("'datacof'"), HasSubstr("'head_status'"), HasSubstr("'last'")));
}

TEST_F(SqlitePreferenceStoreTest, AValueOfAnotherTypeThanTheGameReadsIsLoggedOnceThenReplaced) {
  {
    std::unique_ptr<SqlitePreferenceStore> store = open();
    store->set_string("best", "12");
    store->set_int("sound", 1);
  }
  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_EQ(store->get_int("best"), 0);
  EXPECT_EQ(store->get_int("best"), 0);
  EXPECT_EQ(store->get_string("sound"), "");
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr("'best'"), HasSubstr("'string'"), HasSubstr("'int'")),
                          AllOf(HasSubstr("'sound'"), HasSubstr("'int'"), HasSubstr("'string'"))));

  store->set_int("best", 15);
  store.reset();
  log_.clear();
  EXPECT_EQ(open()->get_int("best"), 15);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(SqlitePreferenceStoreTest, LaunchesOpeningOneNewFileAtOnceShareItAndNoneTakesItForDamage) {
  constexpr int kLaunches = 4;
  // The launches race through creating the tables; a few rounds give the race its chances.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path folder = dir_.path() / ("round" + std::to_string(round));
    fs::create_directory(folder);
    const fs::path path = folder / "prefs.sqlite3";
    const std::vector<int> statuses = test::run_together(kLaunches, [&path](int index) {
      MemoryDebugLog log;
      bool saved = false;
      {
        SqlitePreferenceStore store(path, log, test::fixed_utc_now);
        store.set_int("launch_" + std::to_string(index), index + 1);
        saved = store.is_persistent();
      }
      for (const std::string& line : log.lines()) {
        std::fprintf(stderr, "launch %d: %s\n", index, line.c_str());
      }
      return saved && log.lines().empty() ? 0 : 1;
    });
    for (int status : statuses) {
      EXPECT_TRUE(test::exited_cleanly(status));
    }
    EXPECT_THAT(names_in(folder), Each(::testing::Not(HasSubstr("damaged"))));
    std::unique_ptr<SqlitePreferenceStore> store = open(path);
    for (int index = 0; index < kLaunches; ++index) {
      EXPECT_EQ(store->get_int("launch_" + std::to_string(index)), index + 1);
    }
  }
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(SqlitePreferenceStoreTest, AWriteTheGameReportedSurvivesAKillRightAfterTheReport) {
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(reports[0]);
    MemoryDebugLog child_log;
    SqlitePreferenceStore store(file(), child_log, test::fixed_utc_now);
    // Each report is one byte, sent once the write returned, as the game's event goes out.
    ObservedPreferenceStore observed(store, [&](std::string_view, const nlohmann::json&) {
      const char report = 'w';
      if (::write(reports[1], &report, 1) != 1) {
        ::_exit(2);
      }
    });
    for (int best = 1;; ++best) {
      observed.set_int("best", best);
    }
  }
  ::close(reports[1]);
  int reported = 0;
  char report;
  while (reported < 300 && ::read(reports[0], &report, 1) == 1) {
    ++reported;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Reports already sent before the kill landed count too.
  while (::read(reports[0], &report, 1) == 1) {
    ++reported;
  }
  ::close(reports[0]);
  ASSERT_EQ(reported >= 300, true);

  // Every reported write is there; at most the one after the last report made it too.
  const int best = open()->get_int("best");
  EXPECT_GE(best, reported);
  EXPECT_LE(best, reported + 1);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

// Where a child process making a purchase is killed.
struct KillCase {
  const char* name;
  // Makes the purchase on the child's file store, or on `reporting` over it, whose first report
  // of a write kills the child; either way the child is killed before it returns.
  void (*purchase)(PreferenceStore& store, PreferenceStore& reporting);
  // True when the purchase must be in the file afterwards, false when the file must be as before.
  bool stored;
};

void kill_self() {
  ::kill(::getpid(), SIGKILL);
}

const KillCase kKillCases[] = {
    {"after the coins, before the level",
     [](PreferenceStore& store, PreferenceStore&) {
       PreferenceStore::Batch purchase(store);
       store.set_int("coin", 650);
       kill_self();
     },
     false},
    {"after both writes, before the commit",
     [](PreferenceStore& store, PreferenceStore&) {
       PreferenceStore::Batch purchase(store);
       store.set_int("coin", 650);
       store.set_int("bomblvl", 2);
       kill_self();
     },
     false},
    {"right after the commit",
     [](PreferenceStore& store, PreferenceStore&) {
       PreferenceStore::Batch purchase(store);
       store.set_int("coin", 650);
       store.set_int("bomblvl", 2);
       purchase.commit();
       kill_self();
     },
     true},
    {"at the report of the first write",
     [](PreferenceStore&, PreferenceStore& reporting) {
       PreferenceStore::Batch purchase(reporting);
       reporting.set_int("coin", 650);
       reporting.set_int("bomblvl", 2);
       reporting.when_written([] { ::_exit(3); });  // never reached: the first report kills
       purchase.commit();
     },
     true},
};

TEST_F(SqlitePreferenceStoreTest, APurchaseKilledAnywhereLeavesTheCoinsAndTheLevelTogether) {
  for (const KillCase& c : kKillCases) {
    SCOPED_TRACE(c.name);
    {
      std::unique_ptr<SqlitePreferenceStore> store = open();
      store->set_int("coin", 750);
      store->set_int("bomblvl", 1);
    }
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // No destructor runs, nothing is rolled back or checkpointed on the way out.
      MemoryDebugLog child_log;
      auto* store = new SqlitePreferenceStore(file(), child_log, test::fixed_utc_now);
      auto* observed = new ObservedPreferenceStore(
          *store, [](std::string_view, const nlohmann::json&) { kill_self(); });
      c.purchase(*store, *observed);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::unique_ptr<SqlitePreferenceStore> store = open();
    EXPECT_EQ(store->get_int("coin"), c.stored ? 650 : 750);
    EXPECT_EQ(store->get_int("bomblvl"), c.stored ? 2 : 1);
  }
  EXPECT_THAT(log_.lines(), IsEmpty());
}

struct UnwritableCase {
  const char* name;
  mode_t file_mode;
  mode_t folder_mode;
};

TEST_F(SqlitePreferenceStoreTest, AStoreThatCannotBeWrittenIsReadAndKeptAsItIs) {
  if (const std::string why = test::why_no_unprivileged_user(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<UnwritableCase> cases = {
      {"a read-only file", 0400, 0700},
      {"a folder that cannot be written", 0600, 0500},
      {"both", 0400, 0500},
  };
  for (const UnwritableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_.path() / (std::string("data ") + std::to_string(c.file_mode) +
                                           "-" + std::to_string(c.folder_mode));
    fs::create_directory(folder);
    const fs::path path = folder / "prefs.sqlite3";
    {
      std::unique_ptr<SqlitePreferenceStore> store = open(path);
      store->set_int("best", 93);
      store->set_string("sound", "off");
    }
    // Owned by the player the test becomes.
    for (const fs::path& owned : {dir_.path(), folder, path}) {
      ASSERT_EQ(::chown(owned.c_str(), test::kNobodyUid, test::kNobodyGid), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    const std::string before = test::read_bytes(path);

    const test::ChildResult child = test::run_in_child([&] {
      if (!test::drop_to_nobody()) {
        return std::string("could not drop privileges");
      }
      std::string seen;
      MemoryDebugLog child_log;
      {
        SqlitePreferenceStore store(path, child_log, test::fixed_utc_now);
        store.set_int("best", 94);
        seen = "persistent=" + std::to_string(store.is_persistent()) +
               " best=" + std::to_string(store.get_int("best")) +
               " sound=" + store.get_string("sound");
      }
      for (const std::string& line : child_log.lines()) {
        seen += "\nlog: " + line;
      }
      seen += "\nkept=" +
              std::to_string(test::read_bytes(path) == before && mode_of(path) == c.file_mode);
      // Given its rights back, the player's next launch saves again.
      ::chmod(folder.c_str(), 0700);
      ::chmod(path.c_str(), 0600);
      MemoryDebugLog next_log;
      {
        SqlitePreferenceStore store(path, next_log, test::fixed_utc_now);
        seen += "\nnext: persistent=" + std::to_string(store.is_persistent()) +
                " best=" + std::to_string(store.get_int("best"));
        store.set_int("best", 95);
      }
      for (const std::string& line : next_log.lines()) {
        seen += "\nnext log: " + line;
      }
      return seen;
    });

    ASSERT_TRUE(test::exited_cleanly(child.status));
    // One line says it, the lost write says nothing more.
    EXPECT_THAT(child.output, AllOf(::testing::StartsWith("persistent=0 best=94 sound=off\nlog: "),
                                    HasSubstr("prefs.sqlite3 cannot be written"),
                                    HasSubstr("progress will not be saved"),
                                    ::testing::EndsWith("\nkept=1\nnext: persistent=1 best=93")));
    EXPECT_THAT(names_in(folder), Each(::testing::Not(HasSubstr("damaged"))));
    EXPECT_EQ(open(path)->get_int("best"), 95);
  }
}

// Writing in the background ----------------------------------------------------------------
// The store as the game opens it: the file is written on a thread of the store's own, and what
// waits for a write runs from deliver_written() or wait_written() once the writer has stored it.

class BackgroundStoreTest : public SqlitePreferenceStoreTest {
 protected:
  std::unique_ptr<SqlitePreferenceStore> open_background(const fs::path& path) {
    return std::make_unique<SqlitePreferenceStore>(
        path, log_, test::fixed_utc_now, SqlitePreferenceStore::Writing::kInTheBackground);
  }
  std::unique_ptr<SqlitePreferenceStore> open_background() { return open_background(file()); }
};

// Keeps the places of what waits as numbers and notes, in order, what happened to each.
class PlaceTrace final : public SqlitePreferenceStore::ReportPlaces {
 public:
  std::uint64_t keep() override {
    lines.push_back("keep " + std::to_string(++kept_));
    return kept_;
  }
  void fill(std::uint64_t place, const std::function<void()>& action) override {
    lines.push_back((action ? "fill " : "give up ") + std::to_string(place));
    if (action) {
      action();
    }
  }
  std::vector<std::string> lines;

 private:
  std::uint64_t kept_ = 0;
};

TEST_F(BackgroundStoreTest, ReadsSeeEveryWriteAtOnceBeforeTheFileHasIt) {
  {
    std::unique_ptr<SqlitePreferenceStore> store = open_background();
    store->set_int("coin", 750);
    store->set_int("bomblvl", 1);
  }
  std::unique_ptr<SqlitePreferenceStore> store = open_background();
  store->set_int("coin", 650);
  EXPECT_EQ(store->get_int("coin"), 650);
  store->set_string("coin", "many");  // the latest write decides the type, at once too
  EXPECT_EQ(store->get_string("coin"), "many");
  EXPECT_EQ(store->get_int("coin"), 0);
  {
    PreferenceStore::Batch purchase(*store);
    store->set_int("coin", 550);
    store->set_int("bomblvl", 2);
    EXPECT_EQ(store->get_int("coin"), 550) << "a batch reads its own writes";
    purchase.commit();
  }
  EXPECT_EQ(store->get_int("coin"), 550);
  EXPECT_EQ(store->get_int("bomblvl"), 2);
  {
    PreferenceStore::Batch dropped(*store);
    store->set_int("coin", 1);
    store->set_int("starlvl", 9);
  }
  EXPECT_EQ(store->get_int("coin"), 550) << "a batch left without commit reads as before it";
  EXPECT_FALSE(store->has_key("starlvl"));
  store.reset();
  // None of the dropped batch reached the file either.
  store = open();
  EXPECT_EQ(store->get_int("coin"), 550);
  EXPECT_EQ(store->get_int("bomblvl"), 2);
  EXPECT_FALSE(store->has_key("starlvl"));
  // Only the read of the text as a number said something.
  EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr("key 'coin' holds a value of type 'string'")));
}

TEST_F(BackgroundStoreTest, ClosingStoresEveryWriteInTheOrderTheyWereMade) {
  {
    std::unique_ptr<SqlitePreferenceStore> store = open_background();
    // The same keys by single writes and by batches, back and forth: the file must end with the
    // latest of each, which only the order of the calls gives.
    for (int i = 1; i <= 400; ++i) {
      store->set_int("best", i);
      if (i % 7 == 0) {
        PreferenceStore::Batch batch(*store);
        store->set_int("best", -i);
        store->set_int("coin", i);
        batch.commit();
      }
      if (i % 11 == 0) {
        store->set_int("coin", -i);
      }
    }
    store->set_string("sound", "off");
    // Closed at once, with the writer still behind.
  }
  std::unique_ptr<SqlitePreferenceStore> store = open();
  EXPECT_EQ(store->get_int("best"), 400);
  // The batch of 399 = 57 × 7 comes after the single write of 396 = 36 × 11.
  EXPECT_EQ(store->get_int("coin"), 399);
  EXPECT_EQ(store->get_string("sound"), "off");
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(BackgroundStoreTest, WhatWaitsRunsInOrderOnlyOnceTheWriterHasStoredTheWrites) {
  std::unique_ptr<SqlitePreferenceStore> store = open_background();
  PlaceTrace places;
  store->set_report_places(&places);
  std::vector<std::string> ran;
  store->set_int("best", 1);
  store->when_written([&] { ran.push_back("best " + std::to_string(open()->get_int("best"))); });
  {
    PreferenceStore::Batch purchase(*store);
    store->set_int("coin", 650);
    store->when_written([&] { ran.push_back("coin " + std::to_string(open()->get_int("coin"))); });
    store->set_int("bomblvl", 2);
    purchase.commit();
  }
  store->when_written([&] { ran.push_back("after"); });
  EXPECT_THAT(ran, IsEmpty()) << "nothing runs on the writer's thread or before it is asked";
  // Each kept its place where it waited, the batch's at its commit.
  EXPECT_THAT(places.lines, ElementsAre("keep 1", "keep 2", "keep 3"));

  store->wait_written();
  // What ran found its writes in the file already.
  EXPECT_THAT(ran, ElementsAre("best 1", "coin 650", "after"));
  EXPECT_THAT(places.lines,
              ElementsAre("keep 1", "keep 2", "keep 3", "fill 1", "fill 2", "fill 3"));
  store->deliver_written();
  EXPECT_EQ(ran.size(), 3u) << "each runs once";
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(BackgroundStoreTest, AFailedWriteIsLoggedOnTheCallersThreadAsWhenWrittenThere) {
  std::unique_ptr<SqlitePreferenceStore> store = open_background();
  RawDb(file()).exec("DROP TABLE prefs");
  bool reported = false;
  store->set_int("coin", 9);
  store->when_written([&] { reported = true; });

  EXPECT_EQ(store->get_int("coin"), 9);
  store->wait_written();
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr("'coin'"), HasSubstr("kept for this launch only"))));
  // As on the caller's thread, a single write that failed is still reported: it reads back.
  EXPECT_TRUE(reported);
  EXPECT_EQ(store->get_int("coin"), 9);
}

TEST_F(BackgroundStoreTest, ABatchTheWriterCouldNotStoreIsNeverReportedAndLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    // The disk fills up while the writer commits; otherwise one write of the batch is refused.
    bool at_commit;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"a write of the batch fails",
       false,
       {"Could not save preference 'bomblvl'", "written together with 'bomblvl'"}},
      {"the commit fails", true, {"Could not save preferences written together"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_.path() / (std::string(c.name) + ".sqlite3");
    open(path)->set_int("coin", 750);
    log_.clear();
    std::vector<nlohmann::json> reported;
    std::unique_ptr<SqlitePreferenceStore> file_store = open_background(path);
    ObservedPreferenceStore store(*file_store, [&](std::string_view key, const nlohmann::json& v) {
      reported.push_back({std::string(key), v});
    });
    if (!c.at_commit) {
      RawDb(path).exec(
          "CREATE TRIGGER no_level BEFORE INSERT ON prefs WHEN NEW.key = 'bomblvl'"
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    {
      std::unique_ptr<FullDisk> full;
      if (c.at_commit) {
        // The writer's transaction must find the disk full: it starts once the batch commits.
        file_store->wait_written();
        full = std::make_unique<FullDisk>();
      }
      {
        PreferenceStore::Batch purchase(store);
        store.set_int("coin", 650);
        store.set_int("bomblvl", 2);
        store.when_written([&] { reported.push_back("coins"); });
        EXPECT_TRUE(purchase.commit()) << "the writer has the batch";
      }
      file_store->wait_written();
    }
    EXPECT_THAT(reported, IsEmpty()) << "nothing of the purchase is reported as saved";
    std::vector<::testing::Matcher<std::string>> logged;
    for (const std::string& line : c.logged) {
      logged.push_back(AllOf(HasSubstr(line), HasSubstr("kept for this launch only")));
    }
    EXPECT_THAT(log_.lines(), ElementsAreArray(logged));
    EXPECT_EQ(store.get_int("coin"), 650) << "the launch plays on with the purchase";
    EXPECT_EQ(store.get_int("bomblvl"), 2);

    // The next write is stored and reported again.
    store.set_int("best", 5);
    file_store->wait_written();
    EXPECT_EQ(reported, std::vector<nlohmann::json>{nlohmann::json::array({"best", 5})});
    file_store.reset();
    file_store = open(path);
    EXPECT_EQ(file_store->get_int("coin"), 750);
    EXPECT_FALSE(file_store->has_key("bomblvl"));
    EXPECT_EQ(file_store->get_int("best"), 5);
  }
}

TEST_F(BackgroundStoreTest, ALaunchThatSavesNothingRunsWhatWaitsAtOnce) {
  // A file from a newer game is left alone: the launch runs from memory, with no writer.
  open()->set_int("coin", 5000);
  RawDb(file()).exec("PRAGMA user_version = " +
                     std::to_string(SqlitePreferenceStore::kSchemaVersion + 1));
  const std::string before = test::read_bytes(file());
  std::unique_ptr<SqlitePreferenceStore> store = open_background();
  ASSERT_FALSE(store->is_persistent());
  std::vector<std::string> ran;
  store->set_int("coin", 5);
  store->when_written([&] { ran.push_back("coin"); });
  {
    PreferenceStore::Batch purchase(*store);
    store->set_int("bomblvl", 2);
    store->when_written([&] { ran.push_back("purchase"); });
    EXPECT_TRUE(purchase.commit());
  }
  EXPECT_THAT(ran, ElementsAre("coin", "purchase"));
  EXPECT_EQ(store->get_int("bomblvl"), 2);
  store.reset();
  EXPECT_EQ(test::read_bytes(file()), before);
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("newer version"),
                                              HasSubstr("progress will not be saved"))));
}

// The event log of a child process, as a pipe to the test: each line as it is flushed.
class PipeBuffer : public std::streambuf {
 public:
  explicit PipeBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int overflow(int c) override {
    sync();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    for (const char* p = pbase(); p < pptr();) {
      const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
      if (n <= 0) {
        ::_exit(2);
      }
      p += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  int fd_;
  char buffer_[4096];
};

// The child's event log as it comes through the pipe, line by line; a line cut short by the
// kill is left out.
struct EventReader {
  explicit EventReader(int from) : fd(from) {}
  // Reads on until `enough` says so of the events so far, or the pipe ends.
  void read_until(const std::function<bool(std::size_t)>& enough) {
    char buffer[4096];
    ssize_t n;
    while (!enough(events.size()) && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        events.push_back(nlohmann::json::parse(pending.substr(0, end)));
        pending.erase(0, end + 1);
      }
    }
  }
  int fd;
  std::vector<nlohmann::json> events;
  std::string pending;
};

// The game's own wiring in a child process: the background store, the reports over it, the
// places in the event log of a world, and a frame loop that never waits for the writer. The
// child writes `best` and `coin` one after the other, and every tenth time a purchase of 20
// levels together, until it is killed.
[[noreturn]] void play_until_killed(const fs::path& path, int log_fd) {
  MemoryDebugLog child_log;
  auto* out_buffer = new PipeBuffer(log_fd);
  auto* out = new std::ostream(out_buffer);
  auto* log = new engine::EventLog(*out);
  auto* world = new engine::World();
  world->set_event_log(log);
  struct Places final : SqlitePreferenceStore::ReportPlaces {
    explicit Places(engine::World& w) : world(w) {}
    std::uint64_t keep() override { return world.keep_event_place(); }
    void fill(std::uint64_t place, const std::function<void()>& action) override {
      world.fill_event_place(place, action);
    }
    engine::World& world;
  };
  auto* places = new Places(*world);
  auto* store = new SqlitePreferenceStore(path, child_log, test::fixed_utc_now,
                                          SqlitePreferenceStore::Writing::kInTheBackground);
  store->set_report_places(places);
  auto* observed =
      new ObservedPreferenceStore(*store, [world](std::string_view key, const nlohmann::json& v) {
        world->emit("pref_set", {{"key", key}, {"value", v}});
      });
  for (int i = 1;; ++i) {
    observed->set_int("best", i);
    observed->set_int("coin", i);
    if (i % 10 == 0) {
      PreferenceStore::Batch purchase(*observed);
      for (int level = 0; level < 20; ++level) {
        observed->set_int("level" + std::to_string(level), i);
      }
      purchase.commit();
    }
    world->emit("frame");
    store->deliver_written();
  }
}

TEST_F(BackgroundStoreTest, EveryWriteTheGameReportedSurvivesAKillInOrderAndBatchesWhole) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(pipe_fds[0]);
    play_until_killed(file(), pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  const auto reports = [](const std::vector<nlohmann::json>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const nlohmann::json& e) { return e["event"] == "pref_set"; });
  };
  // Killed while it runs on, once it has reported some hundreds of writes.
  EventReader reader(pipe_fds[0]);
  reader.read_until([](std::size_t n) { return n >= 600; });
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Lines already sent before the kill landed count too.
  reader.read_until([](std::size_t) { return false; });
  ::close(pipe_fds[0]);
  const std::vector<nlohmann::json>& events = reader.events;
  ASSERT_GE(reports(events), 300);

  // The latest value reported of each key.
  std::map<std::string, int> reported;
  for (const nlohmann::json& e : events) {
    if (e["event"] == "pref_set") {
      reported[e["key"].get<std::string>()] = e["value"].get<int>();
    }
  }
  std::unique_ptr<SqlitePreferenceStore> store = open();
  const int best = store->get_int("best");
  const int coin = store->get_int("coin");
  // Every write reported is in the file: nothing reported was lost.
  EXPECT_GE(best, reported["best"]);
  EXPECT_GE(coin, reported["coin"]);
  // The writes reached the file in the order they were made: `coin` follows `best`.
  EXPECT_TRUE(coin == best || coin == best - 1) << "best " << best << ", coin " << coin;
  // A purchase is in the file whole or not at all...
  const int level = store->get_int("level0");
  for (int l = 1; l < 20; ++l) {
    EXPECT_EQ(store->get_int("level" + std::to_string(l)), level) << "level" << l;
  }
  EXPECT_GE(level, reported["level0"]);
  // ... and it is the latest one made before the latest `coin` stored (or, right at one, the one
  // before it: the purchase follows its `coin`).
  EXPECT_EQ(level % 10, 0);
  EXPECT_LE(level, coin);
  EXPECT_GE(level, (coin - 1) / 10 * 10);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

}  // namespace
}  // namespace po
