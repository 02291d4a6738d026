/*
 * Checks a store of finished runs kept in an SQLite file, mostly by writing through one instance,
 * destroying it and reading through a new one. The fixture gives each test a scratch folder, an
 * in-memory log and a clock fixed at 22:30:00 UTC on 22 December 2026, so dates and moved-aside
 * names can be compared as text. States the store would not produce by itself are set up around
 * it, with raw bytes, SQL on a second connection or a child process. A run shows in runs() as soon
 * as add returns but is stored later, so a test that looks for it in the file first destroys the
 * instance or calls flush.
 */
#include "platform/RunHistory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/MemoryDebugLog.h"
#include "platform/ScratchDirectory.h"

namespace po {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in po itself and not in
// the unnamed namespace below. The quotes make an empty hazard visible: kLong prints as
// "2026-10-31T20:09:40Z 214s wave 10 '' 187 coins head 26 continued".
void PrintTo(const RunRecord& r, std::ostream* os) {
  *os << r.ended << " " << r.seconds << "s wave " << r.wave << " '" << r.hazard << "' " << r.coins
      << " coins head " << r.head << (r.continued ? " continued" : "");
}

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Wave 1 is the lowest the store accepts, while kLong sits at the upper ends: the damaged rows
// further down show wave 0, wave 11 and head 27 being left out.
const RunRecord kShort{"2026-10-31T20:01:05Z", 6, 1, "Tombstone", 12, 0, false};
// A continued run that ended in the random waves, on the last head, with no hazard named.
const RunRecord kLong{"2026-10-31T20:09:40Z", 214, 10, "", 187, 26, true};

class RunHistoryTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "history.sqlite3"; }

  // Each call builds a new instance that reads the file afresh, as the next launch would.
  std::unique_ptr<RunHistory> open(const fs::path& path) {
    return std::make_unique<RunHistory>(path, log_, test::fixed_utc_now);
  }
  std::unique_ptr<RunHistory> open() { return open(file()); }

  // Runs SQL on the file through a connection of the test's own.
  void exec(const std::string& sql) {
    sqlite3* db = nullptr;
    // An ASSERT needs a function returning void and ends only this helper, not the test that
    // called it.
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // The message was allocated by SQLite, so SQLite has to free it; a null pointer is fine here.
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Looks only at names directly in the scratch folder. "history.sqlite3.damaged-20261222T223000Z"
  // counts, while a side file of SQLite such as "history.sqlite3-journal" does not.
  bool anything_moved_aside() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().find("damaged") != std::string::npos)
        return true;
    }
    return false;
  }

  test::ScratchDirectory dir_;
  // Shared by the instances a test opens through open(), so an empty log at the end speaks for the
  // reopenings too.
  MemoryDebugLog log_;
};

TEST_F(RunHistoryTest, RunsSurviveAReopenInTheOrderTheyEndedWithEveryField) {
  {
    std::unique_ptr<RunHistory> history = open();
    EXPECT_TRUE(history->is_persistent());
    history->add(kLong);
    history->add(kShort);  // an earlier date, added later: the order of ending stands
    // Kept at the call, before the writer has stored anything.
    EXPECT_THAT(history->runs(), ElementsAre(kLong, kShort));
  }
  // The first instance is gone by now, so these runs can only come from the file.
  EXPECT_THAT(open()->runs(), ElementsAre(kLong, kShort));
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(RunHistoryTest, ARunWithoutADateIsDatedNowInUtc) {
  RunRecord undated = kShort;
  undated.ended.clear();
  // The temporary is destroyed at the end of the statement, which stores the run before the next
  // line opens the file again.
  open()->add(undated);
  ASSERT_EQ(open()->runs().size(), 1u);
  EXPECT_EQ(open()->runs()[0].ended, "2026-12-22T22:30:00Z");
}

// One damaged row of each kind, among two good ones: the bad one alone is left out, once
// logged, and the file is neither moved aside nor kept from taking the next run.
struct BadRow {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* what;
  // Spliced into the INSERT as it stands: eight SQL literals in the order of its column list.
  const char* values;
};
class DamagedRow : public RunHistoryTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(DamagedRow, IsLeftOutAloneAndTheHistoryGoesOn) {
  {
    std::unique_ptr<RunHistory> history = open();
    history->add(kShort);
    history->add(kLong);
  }
  // exec expects the INSERT to succeed, so the table takes these rows and it is the reading that
  // has to turn them down.
  exec(std::string("INSERT INTO runs (id, ended, seconds, wave, hazard, coins, head, continued) "
                   "VALUES (") +
       GetParam().values + ")");
  {
    std::unique_ptr<RunHistory> history = open();
    EXPECT_THAT(history->runs(), ElementsAre(kShort, kLong));
    EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("history.sqlite3"),
                                                HasSubstr("1 unreadable runs left out"))));
    history->add(kShort);
  }
  EXPECT_FALSE(anything_moved_aside());
  // The two runs from the start and the one just added; the damaged row is still not counted.
  EXPECT_EQ(open()->runs().size(), 3u);
}

// Each row spoils a single column, so no other check can hide a missing one. 4294967296 is 2 to
// the power 32 and would become 0 if cut to 32 bits before the range check. Likewise 0.5 read as
// an integer gives 0, a valid flag, so the column's type has to be looked at before its value.
INSTANTIATE_TEST_SUITE_P(
    RunHistory, DamagedRow,
    ::testing::Values(
        BadRow{"SecondsAsText", "3, '2026-10-31T20:02:00Z', 'lots', 1, 'Skull', 0, 0, 0"},
        BadRow{"NegativeSeconds", "3, '2026-10-31T20:02:00Z', -4, 1, 'Skull', 0, 0, 0"},
        BadRow{"SecondsPastAnInt", "3, '2026-10-31T20:02:00Z', 4294967296, 1, 'Skull', 0, 0, 0"},
        BadRow{"WaveZero", "3, '2026-10-31T20:02:00Z', 4, 0, 'Skull', 0, 0, 0"},
        BadRow{"WavePastTheRandomOnes", "3, '2026-10-31T20:02:00Z', 4, 11, 'Skull', 0, 0, 0"},
        BadRow{"HazardAsBytes", "3, '2026-10-31T20:02:00Z', 4, 1, X'FF00', 0, 0, 0"},
        BadRow{"NegativeCoins", "3, '2026-10-31T20:02:00Z', 4, 1, 'Skull', -1, 0, 0"},
        BadRow{"NoSuchHead", "3, '2026-10-31T20:02:00Z', 4, 1, 'Skull', 0, 27, 0"},
        BadRow{"ContinuedTwice", "3, '2026-10-31T20:02:00Z', 4, 1, 'Skull', 0, 0, 2"},
        BadRow{"ContinuedAsReal", "3, '2026-10-31T20:02:00Z', 4, 1, 'Skull', 0, 0, 0.5"},
        BadRow{"DateWithoutZone", "3, '2026-10-31T20:02:00', 4, 1, 'Skull', 0, 0, 0"},
        BadRow{"DateAsNumber", "3, 20261031, 4, 1, 'Skull', 0, 0, 0"}),
    [](const auto& row) { return std::string(row.param.what); });

TEST_F(RunHistoryTest, ADamagedFileIsMovedAsideAndAFreshOneTakesItsPlace) {
  // Lacks the header an SQLite file begins with. The library notices that at the first read, not
  // in sqlite3_open, so a successful open proves nothing yet.
  test::write_bytes(file(), "not a history, just bytes that happen to be here");
  {
    std::unique_ptr<RunHistory> history = open();
    EXPECT_TRUE(history->is_persistent());
    EXPECT_THAT(history->runs(), IsEmpty());
    history->add(kShort);
  }
  // The suffix is the fixed clock without punctuation: 2026-12-22 22:30:00 UTC gives
  // 20261222T223000Z.
  EXPECT_EQ(test::read_bytes(dir_.path() / "history.sqlite3.damaged-20261222T223000Z"),
            "not a history, just bytes that happen to be here");
  EXPECT_THAT(open()->runs(), ElementsAre(kShort));
  EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr("moved it to history.sqlite3.damaged-")));
}

TEST_F(RunHistoryTest, AnotherStoresFileIsNotTakenForAHistory) {
  // A file of SQLite with a table of the same name that is not ours (a file of another program
  // put where the history goes) is moved aside, never read as runs.
  exec("CREATE TABLE runs (what TEXT)");
  open()->add(kShort);
  EXPECT_TRUE(anything_moved_aside());
  EXPECT_THAT(open()->runs(), ElementsAre(kShort));
}

TEST_F(RunHistoryTest, AFileBusyWithAnotherWriterIsReadNotTakenForDamage) {
  open()->add(kShort);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, and the INSERT stays uncommitted. Other
  // connections can still read, and see the file as it was before.
  ASSERT_EQ(sqlite3_exec(db,
                         "BEGIN IMMEDIATE; INSERT INTO runs (ended, seconds, wave, hazard,"
                         " coins, head, continued) VALUES ('2026-10-31T21:00:00Z', 9, 1,"
                         " 'Skull', 0, 0, 0)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_THAT(open()->runs(), ElementsAre(kShort)) << "the other writer's run is not committed";
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(anything_moved_aside());
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(RunHistoryTest, AWriteThatFailsIsLoggedOnTheAddingThreadAndTheRunKeptForTheLaunch) {
  std::unique_ptr<RunHistory> history = open();
  // Dropped behind an instance that is already open, so the opening went well and only the later
  // write fails.
  exec("DROP TABLE runs");
  history->add(kLong);
  // Has to come before the log is checked, since add returns without waiting for the writer.
  history->flush();
  EXPECT_THAT(history->runs(), ElementsAre(kLong));
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("Could not save the run of 214 s"),
                                              HasSubstr("kept for this launch only"))));
}

TEST_F(RunHistoryTest, WithNowhereToWriteTheLaunchKeepsItsRunsInMemory) {
  // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
  const fs::path nowhere = dir_.path() / "missing_folder" / "history.sqlite3";
  std::unique_ptr<RunHistory> history = open(nowhere);
  EXPECT_FALSE(history->is_persistent());
  history->add(kShort);
  history->flush();
  EXPECT_THAT(history->runs(), ElementsAre(kShort));
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr(nowhere.string()),
                                              HasSubstr("finished runs will not be kept"))));
}

TEST_F(RunHistoryTest, ALaunchThatLeavesNoTraceShowsTheHistoryAndAddsNothingToIt) {
  open()->add(kShort);
  {
    std::unique_ptr<RunHistory> history = open();
    // The order matters: kShort has already been read from the file, and kLong is not yet added,
    // so it stays in memory.
    history->keep_in_memory();
    history->add(kLong);
    EXPECT_THAT(history->runs(), ElementsAre(kShort, kLong));
  }
  EXPECT_THAT(open()->runs(), ElementsAre(kShort));
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(RunHistoryTest, ARunAddedSurvivesAKillRightAfterTheWriterStoredIt) {
  const test::ChildResult child = test::run_in_child([this] {
    MemoryDebugLog child_log;
    auto history = std::make_unique<RunHistory>(file(), child_log, test::fixed_utc_now);
    history->add(kShort);
    history->flush();
    return std::string("stored");  // and the child ends with _exit: nothing is closed
  });
  ASSERT_TRUE(test::exited_cleanly(child.status));
  EXPECT_THAT(open()->runs(), ElementsAre(kShort));
}

TEST_F(RunHistoryTest, AFileThatCannotBeWrittenIsShownAndKeptAsItIs) {
  if (const std::string why = test::why_no_unprivileged_user(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  open()->add(kShort);
  // mkdtemp makes the folder with mode 0700, so the child can enter it only as its owner. Owning
  // it also lets the child rename the file, which gives the moved-aside check at the end its
  // meaning.
  ASSERT_EQ(::chown(dir_.path().c_str(), test::kNobodyUid, test::kNobodyGid), 0);
  ASSERT_EQ(::chown(file().c_str(), test::kNobodyUid, test::kNobodyGid), 0);
  // Read-only even for the owner. Root would pass over these bits, which is why the child gives up
  // its privileges first.
  ASSERT_EQ(::chmod(file().c_str(), 0400), 0);
  const std::string before = test::read_bytes(file());

  const test::ChildResult child = test::run_in_child([this] {
    if (!test::drop_to_nobody())
      return std::string("could not drop privileges");
    MemoryDebugLog child_log;
    RunHistory history(file(), child_log, test::fixed_utc_now);
    history.add(kLong);
    // The child's memory is its own, so what it saw travels back as text and the parent does the
    // checking. The two runs are kShort from the file and kLong held in memory.
    std::string seen = "persistent=" + std::to_string(history.is_persistent()) +
                       " runs=" + std::to_string(history.runs().size());
    for (const std::string& line : child_log.lines()) seen += "\nlog: " + line;
    return seen;
  });

  ASSERT_TRUE(test::exited_cleanly(child.status));
  EXPECT_THAT(child.output, AllOf(::testing::StartsWith("persistent=0 runs=2\nlog: "),
                                  HasSubstr("history.sqlite3 cannot be written"),
                                  HasSubstr("finished runs will not be kept")));
  EXPECT_TRUE(test::read_bytes(file()) == before);
  EXPECT_FALSE(anything_moved_aside());
}

}  // namespace
}  // namespace po
