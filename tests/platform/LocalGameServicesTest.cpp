/*
 * Exercises the local score and achievement service against real SQLite files in a scratch
 * directory. Reports change the service's memory in the call, a writer stores them off the
 * caller's thread, and their answers wait until deliver_answers(), flush() or closing hands them
 * over. Most tests therefore report, flush or destroy the service, then open a second one on the
 * same file to see what was stored. Others damage, lock or remove what the service relies on, race
 * several launches, or kill a process in the middle of writing. A settable clock makes the stored
 * days and dates exact.
 */
#include "platform/LocalGameServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "platform/ChildProcess.h"
#include "platform/MemoryDebugLog.h"
#include "platform/ScratchDirectory.h"
#include "platform/ServiceScreens.h"

namespace po {

// GoogleTest finds this by argument-dependent lookup, which does not reach into the unnamed
// namespace below, so it has to stay outside it. Failures then show a score's fields instead of
// its raw bytes.
void PrintTo(const LocalGameServices::Score& s, std::ostream* os) {
  *os << s.player << " " << s.day << " " << s.score << " " << s.posted;
}

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Score = LocalGameServices::Score;

constexpr char kBoard[] = "BoardBoardBoard001";
// Registered with 0 steps, which makes it an achievement reported by percentage; increment()
// refuses it.
constexpr char kTomb[] = "TombTombTombTomb01";
constexpr char kBomb[] = "BombBombBombBomb01";
// The tests count on this target: two steps leave kBomb locked and the third unlocks it.
constexpr int kBombSteps = 3;

// A signed-in service on `path`, as the app starts it, at the test's fixed time.
std::unique_ptr<LocalGameServices> open_as(const fs::path& path, const std::string& player,
                                           DebugLog& log) {
  LocalGameServicesDef def;
  def.path = path;
  def.catalogue.leaderboard_id = kBoard;
  def.catalogue.achievements = {{kTomb, "Tombstone Dodger", "Survive 20 seconds", 0},
                                {kBomb, "Powder Keg", "Take 3 bombs", kBombSteps}};
  def.player_name = player;
  auto services = std::make_unique<LocalGameServices>(def, log, test::fixed_utc_now);
  // The order matters: authenticate() answers false on a service that has not been activated.
  services->initialise({});
  services->activate();
  services->authenticate({});
  return services;
}

class LocalGameServicesTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "services.sqlite3"; }

  // A signed-in service on `path`, as the app starts it.
  std::unique_ptr<LocalGameServices> open(const fs::path& path, bool signed_out = false) {
    LocalGameServicesDef def;
    def.path = path;
    def.catalogue.leaderboard_id = kBoard;
    def.catalogue.achievements = {{kTomb, "Tombstone Dodger", "Survive 20 seconds", 0},
                                  {kBomb, "Powder Keg", "Take 3 bombs", kBombSteps}};
    def.signed_out = signed_out;
    def.player_name = "jack";
    // The clock reads now_ at each call, so at_minute() also moves the time of a service that is
    // already open. The service must not outlive the fixture, whose log and clock it uses.
    auto services = std::make_unique<LocalGameServices>(def, log_, [this] { return now_; });
    services->initialise({});
    services->activate();
    services->authenticate({});
    return services;
  }
  std::unique_ptr<LocalGameServices> open() { return open(file()); }

  // The moment is 22 December 2026, 22:30:00 UTC plus `minutes`.
  void at_minute(int minutes) { now_ = test::fixed_utc_now() + std::chrono::minutes(minutes); }

  // Whether each report of `services` was accepted, in order.
  std::vector<bool> accepted;
  // The returned callback appends to accepted whenever the answer comes. For a report that has to
  // be stored, that may be as late as flush(), so flush before checking the list.
  GameServices::Result record() {
    return [this](bool ok) { accepted.push_back(ok); };
  }

  test::ScratchDirectory dir_;
  MemoryDebugLog log_;
  std::chrono::system_clock::time_point now_ = test::fixed_utc_now();
};

TEST_F(LocalGameServicesTest, TheLocalUserIsSignedInUnlessStartedSignedOut) {
  // Each temporary service is destroyed at the end of its statement, so the file is closed before
  // the next one opens it.
  EXPECT_TRUE(open()->is_authenticated());
  EXPECT_FALSE(open(file(), /*signed_out=*/true)->is_authenticated());

  LocalGameServicesDef def;
  def.path = file();
  LocalGameServices inactive(def, log_, [this] { return now_; });
  // Starts as true so that an answer that never comes fails the check as well as a wrong one.
  bool result = true;
  inactive.authenticate([&result](bool ok) { result = ok; });
  EXPECT_FALSE(result) << "sign-in needs an activated service";
  // The definition names no player here, so the service falls back on the local player's name.
  EXPECT_EQ(inactive.player_name(), local_player_name());
  EXPECT_FALSE(local_player_name().empty());
}

TEST_F(LocalGameServicesTest, ScoresAndAchievementsSurviveAReopenWithTheirDates) {
  {
    // The inner block destroys this service, which writes its waiting reports, before the file is
    // opened again below.
    std::unique_ptr<LocalGameServices> services = open();
    services->report_score(31, kBoard, {});
    at_minute(2);
    services->report_progress(kTomb, 100, {});
    services->increment(kBomb, 2, {});
    // 22:30 plus 120 minutes is 00:30 on 23 December, so the score of 12 gets a row of its own
    // instead of losing to the 31 of the day before.
    at_minute(120);  // past midnight: the next UTC day
    services->report_score(12, kBoard, {});
  }
  std::unique_ptr<LocalGameServices> services = open();
  EXPECT_TRUE(services->is_persistent());
  EXPECT_THAT(services->leaderboard(),
              ElementsAre(Score{"jack", "2026-12-22", 31, "2026-12-22T22:30:00Z"},
                          Score{"jack", "2026-12-23", 12, "2026-12-23T00:30:00Z"}));
  EXPECT_EQ(services->achievement(kTomb).progress, 100);
  EXPECT_EQ(services->achievement(kTomb).unlocked, "2026-12-22T22:32:00Z");
  EXPECT_EQ(services->achievement(kBomb).steps, 2);
  // Two of the three steps are done, so there is no unlock date yet.
  EXPECT_EQ(services->achievement(kBomb).unlocked, "");

  // The rules of the game's files: write-ahead log, private.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask drops the file-type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(LocalGameServicesTest, EachDayKeepsItsBestScoreFromWhenItWasFirstReached) {
  std::unique_ptr<LocalGameServices> services = open();
  services->report_score(20, kBoard, record());
  at_minute(1);
  services->report_score(45, kBoard, record());
  at_minute(2);
  // An equal score a minute later must not replace the row: the date stays at 22:31, when 45 was
  // first reached.
  services->report_score(45, kBoard, record());
  services->report_score(30, kBoard, record());
  services->flush();

  // A score that does not beat the day's best changes no row but still counts as accepted.
  EXPECT_THAT(accepted, ElementsAre(true, true, true, true));
  EXPECT_THAT(services->leaderboard(),
              ElementsAre(Score{"jack", "2026-12-22", 45, "2026-12-22T22:31:00Z"}));
  // This second service reads the file while the first is still open, so it sees the rows only
  // because of the flush() above.
  EXPECT_THAT(open()->leaderboard(),
              ElementsAre(Score{"jack", "2026-12-22", 45, "2026-12-22T22:31:00Z"}));
}

// The file is written off the caller's thread: the rows must still land in the order of the
// reports, each answer must wait for its own row, and closing must write and answer what still
// waits.
TEST_F(LocalGameServicesTest, ReportsReachTheFileInOrderAndEachIsAnsweredOnceItIsThere) {
  std::unique_ptr<LocalGameServices> services = open();
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Runs inside the answers, so it shows what another connection could read at that moment. On an
  // empty table max() gives a single NULL row, which reads as 0 here.
  auto best_in_file = [reader]() -> std::int64_t {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(reader, "SELECT max(score) FROM scores", -1, &stmt, nullptr);
    const std::int64_t best = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return best;
  };
  // Each answer: the score it answers for and the best the file held when it came.
  std::vector<std::pair<std::int64_t, std::int64_t>> answers;
  constexpr int kReports = 60;
  for (std::int64_t score = 1; score <= kReports; ++score) {
    services->report_score(score, kBoard, [&answers, &best_in_file, score](bool ok) {
      // A refused score is recorded as negative, so the one comparison below checks both
      // acceptance and order.
      answers.emplace_back(ok ? score : -score, best_in_file());
    });
    // True at 20, 40 and 60: three increments placed between the scores, exactly enough to reach
    // kBombSteps.
    if (score % 20 == 0)
      services->increment(kBomb, 1, {});
  }
  services.reset();  // without waiting: closing writes every report still waiting
  // The reader may close only after reset(), because the answers delivered while closing still
  // query it.
  sqlite3_close(reader);

  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kReports));
  for (std::int64_t score = 1; score <= kReports; ++score) {
    EXPECT_EQ(answers[score - 1].first, score) << "answer " << score;
    // Not an exact match, since the writer may already have stored later scores when an answer is
    // handed over; what must hold is that its own row is there.
    EXPECT_GE(answers[score - 1].second, score) << "answer " << score;
  }
  std::unique_ptr<LocalGameServices> reopened = open();
  ASSERT_EQ(reopened->leaderboard().size(), 1u);
  // The clock never moves, so all sixty reports fall on one day and leave a single row holding the
  // highest.
  EXPECT_EQ(reopened->leaderboard()[0].score, kReports);
  EXPECT_EQ(reopened->achievement(kBomb).steps, kBombSteps);
  EXPECT_EQ(reopened->achievement(kBomb).unlocked, "2026-12-22T22:30:00Z");
  EXPECT_THAT(log_.lines(), IsEmpty());
}

// What the game hears of one report: which, whether it was taken, on which thread, and the best
// score the file held when the answer came.
struct Heard {
  std::string report;
  bool accepted = false;
  std::thread::id thread;
  std::int64_t best_in_file = -1;
};

// Reads the file as another process would, to see what is stored when an answer comes.
class FileReader {
 public:
  // Read-only mode does not create a missing file, so the service must have opened the path before
  // a reader is made.
  explicit FileReader(const fs::path& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~FileReader() { sqlite3_close(db_); }
  // The object owns its connection, and a copy would close the same handle twice.
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  std::int64_t best() const {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT max(score) FROM scores", -1, &stmt, nullptr);
    // max() over an empty table still returns one row, holding NULL. The type check turns that
    // into -1, so that "nothing stored" differs from a stored score of 0.
    const std::int64_t best =
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER
            ? sqlite3_column_int64(stmt, 0)
            : -1;
    sqlite3_finalize(stmt);
    return best;
  }

 private:
  sqlite3* db_ = nullptr;
};

class ServiceAnswersTest : public LocalGameServicesTest {
 protected:
  // Captures the reader by reference and queries it when the answer arrives, not when the report
  // is made. The reader and this fixture must therefore outlive every answer still waiting.
  GameServices::Result hear(std::string report, const FileReader& file) {
    return [this, report = std::move(report), &file](bool ok) {
      heard.push_back({report, ok, std::this_thread::get_id(), file.best()});
    };
  }
  std::vector<std::string> reports_heard() const {
    std::vector<std::string> names;
    for (const Heard& h : heard) names.push_back(h.report);
    return names;
  }
  // Must be called from the thread that steps the frames, flushes or closes, since the recorded
  // ids are compared with the caller's.
  void expect_all_on_this_thread() const {
    for (const Heard& h : heard) {
      EXPECT_EQ(h.thread, std::this_thread::get_id()) << h.report << " answered elsewhere";
    }
  }

  std::vector<Heard> heard;
};

// Rows, answers that need none and refusals mixed: the writer stores the rows, yet nothing is
// heard until a frame asks, and then every answer comes on the frame's thread in report order,
// each after its own row.
TEST_F(ServiceAnswersTest, AnswersWaitForAFrameAndComeOnItsThreadInReportOrder) {
  std::unique_ptr<LocalGameServices> services = open();
  FileReader stored(file());
  services->report_score(10, kBoard, hear("score 10", stored));
  services->report_score(5, kBoard, hear("score 5 (the day's best stands)", stored));
  // A refusal needs no row, but with earlier answers waiting it has to queue behind them instead
  // of being answered at once.
  services->report_score(7, "OtherBoard", hear("refused", stored));
  services->increment(kBomb, 1, hear("bomb step", stored));
  services->report_progress(kTomb, 50, hear("tomb half", stored));
  services->report_score(20, kBoard, hear("score 20", stored));
  EXPECT_THAT(heard, IsEmpty()) << "answered before the first row was stored";

  // The rows are written whether or not a frame comes.
  for (int wait = 0; wait < 10000 && stored.best() < 20; ++wait) {
    // Polls for at most 10000 waits of a millisecond or more, and steps no frame meanwhile, so
    // reaching 20 shows that the writer runs without the frame loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(stored.best(), 20);
  EXPECT_THAT(heard, IsEmpty()) << "answered off the frame";

  engine::World world;
  GameServiceAnswers answers(*services);
  // From here on each world.step() lets this system hand over the answers that are ready.
  world.add_system(answers);
  for (int frame = 0; frame < 10000 && heard.size() < 6; ++frame) {
    world.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_THAT(reports_heard(), ElementsAre("score 10", "score 5 (the day's best stands)", "refused",
                                           "bomb step", "tomb half", "score 20"));
  std::vector<bool> taken;
  for (const Heard& h : heard) taken.push_back(h.accepted);
  EXPECT_THAT(taken, ElementsAre(true, true, false, true, true, true));
  ASSERT_EQ(heard.size(), 6u);
  EXPECT_GE(heard[0].best_in_file, 10);
  // 20 is the highest score reported, so the last answer can be matched exactly.
  EXPECT_EQ(heard[5].best_in_file, 20);
  expect_all_on_this_thread();

  // With nothing waiting, a refusal is answered in the call again.
  heard.clear();
  services->report_score(7, "OtherBoard", hear("refused again", stored));
  EXPECT_THAT(reports_heard(), ElementsAre("refused again"));
}

// flush() and closing hand over every answer, on the caller's thread and in order, even those of
// reports made by an answer while it runs; every row is in the file by then.
TEST_F(ServiceAnswersTest, FlushAndCloseDeliverEveryAnswerIncludingThoseOfReportsAnswersMake) {
  // Both endings must give the same result. They take the unique_ptr by reference because closing
  // means destroying the service through its owner.
  const std::vector<
      std::pair<const char*, std::function<void(std::unique_ptr<LocalGameServices>&)>>>
      endings = {
          {"flush", [](auto& services) { services->flush(); }},
          {"close", [](auto& services) { services.reset(); }},
      };
  for (const auto& [ending, end] : endings) {
    SCOPED_TRACE(ending);
    heard.clear();
    // Each ending gets a file of its own; otherwise the second run would find the 40 left by the
    // first and its checks would prove nothing.
    const fs::path path = dir_.path() / (std::string(ending) + ".sqlite3");
    std::unique_ptr<LocalGameServices> services = open(path);
    FileReader stored(path);
    // reset() clears the unique_ptr before it deletes the service, so an answer delivered during
    // closing cannot reach the service through it. The raw pointer still can.
    LocalGameServices* reporter = services.get();
    services->report_score(30, kBoard, [&, reporter](bool ok) {
      hear("score 30", stored)(ok);
      reporter->report_score(40, kBoard, hear("score 40, reported by an answer", stored));
    });
    services->increment(kBomb, 1, hear("bomb step", stored));
    end(services);

    // The report made inside the first answer joins the end of the queue, so it is heard after the
    // bomb step that was already waiting.
    EXPECT_THAT(reports_heard(),
                ElementsAre("score 30", "bomb step", "score 40, reported by an answer"));
    // The check above does not stop the test on failure, so this keeps the indexes within range.
    if (heard.size() == 3) {
      EXPECT_GE(heard[0].best_in_file, 30);
      EXPECT_EQ(heard[2].best_in_file, 40);
    }
    expect_all_on_this_thread();
  }
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(LocalGameServicesTest, ProgressNeverGoesBackAndAnUnlockKeepsItsFirstDate) {
  std::unique_ptr<LocalGameServices> services = open();
  services->report_progress(kTomb, 60, {});
  // The lower value is dropped, not stored: progress stays at 60.
  services->report_progress(kTomb, 40, {});
  EXPECT_EQ(services->achievement(kTomb).progress, 60);
  EXPECT_EQ(services->achievement(kTomb).unlocked, "");

  at_minute(5);
  services->report_progress(kTomb, 250, {});  // more than full is full
  at_minute(9);
  // Already unlocked at minute 5, so this full report at minute 9 must leave the date at 22:35.
  services->report_progress(kTomb, 100, {});
  services->flush();
  EXPECT_EQ(open()->achievement(kTomb).progress, 100);
  EXPECT_EQ(open()->achievement(kTomb).unlocked, "2026-12-22T22:35:00Z");
}

TEST_F(LocalGameServicesTest, IncrementsStopAtTheTargetAndUnlockThere) {
  std::unique_ptr<LocalGameServices> services = open();
  services->increment(kBomb, 1, {});
  EXPECT_EQ(services->achievement(kBomb).steps, 1);
  EXPECT_EQ(services->achievement(kBomb).unlocked, "");

  at_minute(3);
  // One step is already counted, so a plain int sum would overflow. The total has to stop at 3
  // instead, and the unlock is dated 22:33.
  services->increment(kBomb, INT_MAX, {});
  at_minute(4);
  // A step past the target changes neither the count nor the unlock date.
  services->increment(kBomb, 1, {});
  services->flush();
  const LocalGameServices::Achievement bomb = open()->achievement(kBomb);
  EXPECT_EQ(bomb.steps, kBombSteps);
  EXPECT_EQ(bomb.progress, 100);
  EXPECT_EQ(bomb.unlocked, "2026-12-22T22:33:00Z");
}

TEST_F(LocalGameServicesTest, ReportsItCannotTakeAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(LocalGameServices&, GameServices::Result)> report;
    const char* logged;  // empty: nothing
  };
  // Each entry gives a report that must be refused and a part of the one log line it must leave.
  const std::vector<Case> cases = {
      {"another board", [](auto& s, auto done) { s.report_score(9, "OtherBoard", done); },
       "no leaderboard 'OtherBoard'"},
      {"unknown achievement", [](auto& s, auto done) { s.report_progress("Nope", 100, done); },
       "no achievement 'Nope'"},
      {"progress that is no number",
       [](auto& s, auto done) { s.report_progress(kTomb, std::nan(""), done); }, "not a number"},
      {"steps for an unlock-only one", [](auto& s, auto done) { s.increment(kTomb, 1, done); },
       "no incremental achievement"},
      {"no steps", [](auto& s, auto done) { s.increment(kBomb, 0, done); }, "cannot be added"},
      {"taking steps away", [](auto& s, auto done) { s.increment(kBomb, -2, done); },
       "cannot be added"},
  };
  std::unique_ptr<LocalGameServices> services = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both records are emptied for each case, so the exact one-element matches below see only that
    // case.
    log_.clear();
    accepted.clear();
    c.report(*services, record());
    // No flush is needed: with nothing waiting to be stored, a refusal is answered within the
    // call.
    EXPECT_THAT(accepted, ElementsAre(false));
    EXPECT_THAT(log_.lines(), ElementsAre(HasSubstr(c.logged)));
  }
  std::unique_ptr<LocalGameServices> again = open();
  EXPECT_THAT(again->leaderboard(), IsEmpty());
  EXPECT_EQ(again->achievement(kTomb).progress, 0);
  EXPECT_EQ(again->achievement(kBomb).steps, 0);
}

TEST_F(LocalGameServicesTest, ASignedOutPlayerPostsNothingAndSeesNoScreens) {
  std::unique_ptr<LocalGameServices> services = open(file(), /*signed_out=*/true);
  services->report_score(50, kBoard, record());
  services->report_progress(kTomb, 100, record());
  services->increment(kBomb, 1, record());
  // The world starts without objects, so one found after the two calls could only have come from a
  // screen.
  engine::World world;
  services->show_leaderboard_ui(world);
  services->show_achievements_ui(world);

  EXPECT_THAT(accepted, ElementsAre(false, false, false));
  EXPECT_FALSE(service_screen_open(world));
  EXPECT_TRUE(world.objects().empty());
  // Opening the same file signed in shows whether anything was stored, which the signed-out
  // service's own state could not prove.
  std::unique_ptr<LocalGameServices> signed_in = open();
  EXPECT_THAT(signed_in->leaderboard(), IsEmpty());
  EXPECT_EQ(signed_in->achievement(kBomb).steps, 0);
}

TEST_F(LocalGameServicesTest, ADamagedFileIsMovedAsideAndAFreshOneTakesItsPlace) {
  // Plain text is no SQLite database, so opening it has to take the damaged-file path.
  test::write_bytes(file(), "best=240\n");

  std::unique_ptr<LocalGameServices> services = open();
  EXPECT_TRUE(services->is_persistent());
  services->report_score(7, kBoard, {});
  services->flush();

  // The suffix is the fixed clock's 22:30:00 UTC in compact form, and the old bytes must survive
  // the move unchanged.
  EXPECT_EQ(test::read_bytes(dir_.path() / "services.sqlite3.damaged-20261222T223000Z"),
            "best=240\n");
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("Game-services file services.sqlite3"),
                                              HasSubstr("moved it to"), HasSubstr("fresh store"))));
  EXPECT_EQ(open()->leaderboard().size(), 1u);
}

TEST_F(LocalGameServicesTest, AWriteThatFailsIsLoggedAndKeptForTheLaunch) {
  std::unique_ptr<LocalGameServices> services = open();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  // Removing the table through a second connection makes the open service's next score write fail,
  // although its file is still there.
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE scores", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  services->report_score(64, kBoard, record());
  services->flush();

  // The answer is still true: the score stands in memory for this launch even though its row could
  // not be written.
  EXPECT_THAT(accepted, ElementsAre(true));
  EXPECT_EQ(services->leaderboard().size(), 1u);
  EXPECT_THAT(log_.lines(), ElementsAre(AllOf(HasSubstr("Could not save score 64"),
                                              HasSubstr("kept for this launch only"))));
}

TEST_F(LocalGameServicesTest, WithNowhereToWriteTheLaunchKeepsItsReportsInMemory) {
  // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
  const fs::path nowhere = dir_.path() / "missing_folder" / "services.sqlite3";
  std::unique_ptr<LocalGameServices> services = open(nowhere);
  EXPECT_FALSE(services->is_persistent());
  services->report_score(12, kBoard, record());
  services->increment(kBomb, 1, record());

  // Without a file there is no row to wait for, so both answers have come without a flush.
  EXPECT_THAT(accepted, ElementsAre(true, true));
  EXPECT_EQ(services->leaderboard().size(), 1u);
  EXPECT_EQ(services->achievement(kBomb).steps, 1);
  EXPECT_THAT(log_.lines(),
              ElementsAre(AllOf(HasSubstr(nowhere.string()),
                                HasSubstr("scores and achievements will not be saved"))));
}

TEST_F(LocalGameServicesTest, LaunchesOpeningOneNewFileAtOnceShareItAndNoneTakesItForDamage) {
  constexpr int kLaunches = 4;
  // The launches race through creating the tables; a few rounds give the race its chances.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path folder = dir_.path() / ("round" + std::to_string(round));
    fs::create_directory(folder);
    const fs::path path = folder / "services.sqlite3";
    const std::vector<int> statuses = test::run_together(kLaunches, [&path](int index) {
      MemoryDebugLog log;
      bool saved = false;
      {
        std::unique_ptr<LocalGameServices> services =
            open_as(path, "player" + std::to_string(index), log);
        // Each launch reports under its own player name, so the shared board must end with one row
        // per launch: four in all.
        services->report_score(index + 1, kBoard, {});
        saved = services->is_persistent();
      }
      // Read only after the block above has closed the service, so complaints about its last
      // writes are included.
      for (const std::string& line : log.lines()) {
        std::fprintf(stderr, "launch %d: %s\n", index, line.c_str());
      }
      return saved && log.lines().empty() ? 0 : 1;
    });
    for (int status : statuses) {
      EXPECT_TRUE(test::exited_cleanly(status));
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      // A file taken for damaged is moved aside under a name containing this word, so no such name
      // may appear after the race.
      EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("damaged")));
    }
    EXPECT_EQ(open(path)->leaderboard().size(), static_cast<size_t>(kLaunches));
  }
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(LocalGameServicesTest, AScoreTheServiceAcceptedSurvivesAKillRightAfterTheAnswer) {
  int answers[2];
  ASSERT_EQ(::pipe(answers), 0);
  // Forks before any service is open, because an SQLite connection must not be carried across a
  // fork; the child opens its own.
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(answers[0]);
    MemoryDebugLog child_log;
    std::unique_ptr<LocalGameServices> services = open_as(file(), "jack", child_log);
    // Each answer is one byte, sent as the game hears that the score was posted; the answers
    // come as the frame loop asks for them.
    for (std::int64_t score = 1;; ++score) {
      services->report_score(score, kBoard, [&](bool) {
        const char answer = 'a';
        // A failed write ends the child with an ordinary exit status, which the parent's check for
        // SIGKILL then reports.
        if (::write(answers[1], &answer, 1) != 1) {
          ::_exit(2);
        }
      });
      // Plays the part of the frame loop; without it no answer would be heard and no byte sent.
      services->deliver_answers();
    }
  }
  ::close(answers[1]);
  int answered = 0;
  char answer;
  // Waits for 300 answers so that the kill lands amid steady writing. The parent has closed its
  // own write end, so read() returns 0 and ends the loop if the child dies early.
  while (answered < 300 && ::read(answers[0], &answer, 1) == 1) {
    ++answered;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // Reaps the child and makes sure that it died from the kill and not by itself.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Bytes still in the pipe are answers the game had already heard, so they count too. With the
  // child gone, the loop ends at end of file.
  while (::read(answers[0], &answer, 1) == 1) {
    ++answered;
  }
  ::close(answers[0]);
  ASSERT_GE(answered, 300);

  const std::vector<Score> board = open()->leaderboard();
  // Scores rise by one on a fixed day, so one row holds the best, and the nth answer belongs to
  // score n: after 305 answers the file must hold at least 305.
  ASSERT_EQ(board.size(), 1u);
  // The writer may have stored more than the game heard of, never less.
  EXPECT_GE(board[0].score, answered);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(LocalGameServicesTest, AFileThatCannotBeWrittenIsShownAndKeptAsItIs) {
  // File permissions do not hold back root, so the test needs to be able to become an unprivileged
  // user.
  if (const std::string why = test::why_no_unprivileged_user(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  {
    std::unique_ptr<LocalGameServices> services = open();
    services->report_score(31, kBoard, {});
    services->increment(kBomb, 2, {});
  }
  // The folder and file go to the user the child becomes, so that it can reach and read them; the
  // 0400 mode then denies writing to that same owner.
  ASSERT_EQ(::chown(dir_.path().c_str(), test::kNobodyUid, test::kNobodyGid), 0);
  ASSERT_EQ(::chown(file().c_str(), test::kNobodyUid, test::kNobodyGid), 0);
  ASSERT_EQ(::chmod(file().c_str(), 0400), 0);
  // Taken after the service has closed, so its own last writes cannot be mistaken for a change
  // made by the child.
  const std::string before = test::read_bytes(file());

  // Privileges are dropped in a child so that this process keeps its own. What the child saw comes
  // back as text for the checks below.
  const test::ChildResult child = test::run_in_child([this] {
    if (!test::drop_to_nobody()) {
      return std::string("could not drop privileges");
    }
    MemoryDebugLog child_log;
    std::unique_ptr<LocalGameServices> services = open_as(file(), "jack", child_log);
    bool posted = false;
    services->report_score(40, kBoard, [&posted](bool ok) { posted = ok; });
    services->increment(kBomb, 1, {});
    // The stored values are read and then built upon in memory: 40 beats the stored 31, and two
    // steps plus one make three.
    std::string seen = "persistent=" + std::to_string(services->is_persistent()) +
                       " accepted=" + std::to_string(posted) +
                       " best=" + std::to_string(services->leaderboard().at(0).score) +
                       " steps=" + std::to_string(services->achievement(kBomb).steps);
    for (const std::string& line : child_log.lines()) {
      seen += "\nlog: " + line;
    }
    return seen;
  });

  ASSERT_TRUE(test::exited_cleanly(child.status));
  EXPECT_THAT(child.output,
              AllOf(::testing::StartsWith("persistent=0 accepted=1 best=40 steps=3\nlog: "),
                    HasSubstr("services.sqlite3 cannot be written"),
                    HasSubstr("scores and achievements will not be saved")));
  // One newline means exactly one log line followed the summary, so the failed writes are not
  // reported one by one.
  EXPECT_EQ(std::count(child.output.begin(), child.output.end(), '\n'), 1);
  // Compared as a bool because EXPECT_EQ would print the whole binary file on a mismatch.
  EXPECT_TRUE(test::read_bytes(file()) == before);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0400u);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    // An unwritable file is not a damaged one, so it must not be moved aside.
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("damaged")));
  }
}

}  // namespace
}  // namespace po
