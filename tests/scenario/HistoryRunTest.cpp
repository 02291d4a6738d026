// The run history through the real game: runs played headless are kept across launches, and
// --export-history writes them out as the event log told them, or refuses as the other outputs
// do.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A file that cannot be opened reads as an empty string, so a comparison with "" cannot tell a
// missing file from an empty one. Binary mode keeps the CSV's CRLF line ends as they are on disk.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The head stands still from the start (no steering), so a hazard soon falls on it; long after,
// the round button ends the run and the menu follows.
constexpr const char* kStandStill = R"(5 press PlayButton
1500 press ButRot
1520 press MenuButton
1540 quit
)";

// Each test gets its own temporary folder, but all launches within one test share `data_`, which
// is how history carries over from one launch to the next. The script, event log, stdout and
// stderr files are overwritten by each launch that writes them, so their contents must be read
// before the next one.
class HistoryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/po-history-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Only the path is set here; the folder is not created, so a test's first launch begins
    // without one.
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game with `arguments`; returns its exit status, with stderr in `err_`.
  int launch(const std::string& arguments) {
    // The shell splits this line, so a caller must quote any path in `arguments` that holds a
    // space.
    const std::string command = std::string(PO_GAME_BINARY) + " --data-dir " + data_.string() +
                                " " + arguments + " >" + (dir_ / "stdout.txt").string() + " 2>" +
                                (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    err_ = read_file(dir_ / "stderr.txt");
    // -1 stands for a command that did not exit normally; it matches no exit code the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A headless launch of the script; returns its events.
  std::vector<json> play(const std::string& script, const std::string& extra = "") {
    // The temporary stream is closed at the end of this statement, so the script is fully on disk
    // before the game opens it.
    std::ofstream(dir_ / "script.txt") << script;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // vector cannot do.
    EXPECT_EQ(launch("--headless --input " + (dir_ / "script.txt").string() + " --events " +
                     (dir_ / "events.jsonl").string() + " " + extra),
              0)
        << err_;
    std::vector<json> events;
    std::istringstream lines(read_file(dir_ / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
    return events;
  }

  // The CSV's rows split at commas (the game's own hazard names need no quotes), CRLF removed.
  static std::vector<std::vector<std::string>> rows_of(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    // getline cuts at the LF only, so the CR is still the last character and is checked before it
    // is dropped.
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.ends_with('\r')) << line;
      line.pop_back();
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
      rows.push_back(fields);
    }
    return rows;
  }

  fs::path dir_;
  fs::path data_;
  std::string err_;
};

TEST_F(HistoryRun, RunsOfTwoLaunchesAreKeptAndExportedAsTheEventLogToldThem) {
  struct Told {
    json death;
    json saved;
    int coins = 0;
  };
  std::vector<Told> told;
  for (const char* seed : {"1", "5"}) {
    // Fresh for each seed, so a launch without a death or a saved row leaves a null that the
    // assertions below catch.
    Told t;
    bool in_run = false;
    for (const json& e : play(kStandStill, std::string("--seed ") + seed)) {
      // Scene 1 is the play scene; coins gained in another scene do not belong to the run's total.
      if (e["event"] == "scene_loaded")
        in_run = e["index"] == 1;
      if (e["event"] == "death")
        t.death = e;
      if (e["event"] == "coins" && in_run && e["delta"].get<int>() > 0)
        t.coins += e["delta"].get<int>();
      if (e["event"] == "history_saved") {
        EXPECT_TRUE(t.saved.is_null()) << "one row for one run";
        t.saved = e;
      }
    }
    ASSERT_FALSE(t.death.is_null()) << "seed " << seed << ": the head was never hit";
    ASSERT_FALSE(t.saved.is_null()) << "seed " << seed << ": the run was not kept";
    EXPECT_EQ(t.saved["seconds"], t.death["seconds"]);
    told.push_back(t);
  }

  // The space in the name checks that the whole path arrives as one argument, hence the single
  // quotes around it below.
  const fs::path csv = dir_ / "my runs.csv";
  ASSERT_EQ(launch("--export-history '" + csv.string() + "'"), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(read_file(dir_ / "stdout.txt"), "") << "an export starts no game";
  const auto rows = rows_of(read_file(csv));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"ended_utc", "seconds", "wave", "hazard", "coins",
                                               "head", "continued"}));
  // Rows come in the order played, so told[i] matches rows[i + 1], after the header. Both rows
  // show the same time because each launch's clock starts afresh and the script presses ButRot on
  // frame 1500: 1500 frames in 25 s is 60 a second.
  for (std::size_t i = 0; i < told.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 7u);
    // Headless runs start at 2026-10-31T20:00:00Z; the run ended 25 s of game time later.
    EXPECT_EQ(row[0], "2026-10-31T20:00:25Z");
    EXPECT_EQ(row[1], std::to_string(told[i].saved["seconds"].get<int>()));
    EXPECT_EQ(row[2], std::to_string(told[i].saved["wave"].get<int>()));
    // The hazard is compared with the death event and the coins with the sum above, so these
    // columns are checked against what happened in play, not just against the history's own event.
    EXPECT_EQ(row[3], told[i].death["hazard_template"].get<std::string>());
    EXPECT_EQ(row[4], std::to_string(told[i].coins));
    EXPECT_EQ(row[5], "0");
    EXPECT_EQ(row[6], "no");
  }
}

TEST_F(HistoryRun, AnExportOnTheGamesOwnFilesOrNowhereIsRefusedAndAFreshFolderGivesAHeader) {
  // No history yet: the header alone, and no file of the game's is made for it.
  ASSERT_EQ(launch("--export-history " + (dir_ / "empty.csv").string()), 0) << err_;
  EXPECT_EQ(read_file(dir_ / "empty.csv"),
            "ended_utc,seconds,wave,hazard,coins,head,continued\r\n");
  EXPECT_FALSE(fs::exists(data_ / "history.sqlite3"));

  play(kStandStill);
  // The bytes before the refusals; each case compares the file with them again.
  const std::string history = read_file(data_ / "history.sqlite3");
  // The link's name gives nothing away, so a refusal here shows that the target is checked and not
  // just the spelling of the path.
  fs::create_symlink(data_ / "history.sqlite3", dir_ / "innocent.csv");
  struct Case {
    fs::path output;
    int exit_code;
    std::string said;
  };
  // Exit code 2 goes with a path that names one of the game's own files, 1 with a path that cannot
  // be written: a missing parent folder, or a folder in place of a file.
  const std::vector<Case> cases = {
      {data_ / "history.sqlite3", 2,
       "--export-history \"" + (data_ / "history.sqlite3").string() +
           "\" is the game's own file history.sqlite3; give another path"},
      {dir_ / "innocent.csv", 2,
       "--export-history \"" + (dir_ / "innocent.csv").string() +
           "\" is the game's own file history.sqlite3; give another path"},
      {data_ / "prefs.sqlite3-wal", 2,
       "--export-history \"" + (data_ / "prefs.sqlite3-wal").string() +
           "\" is the game's own file prefs.sqlite3-wal; give another path"},
      {dir_ / "no-such-folder" / "runs.csv", 1,
       "cannot write the history to " + (dir_ / "no-such-folder" / "runs.csv").string()},
      {dir_, 1, "cannot write the history to " + dir_.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.string());
    EXPECT_EQ(launch("--export-history " + c.output.string()), c.exit_code);
    EXPECT_EQ(err_, "pumpkin-orbit: " + c.said + "\n");
    EXPECT_EQ(read_file(data_ / "history.sqlite3"), history);
  }
}

TEST_F(HistoryRun, AutoplayedRunsAreKeptOnlyWhenTheyCountLikeAPlayers) {
  const std::string header = "ended_utc,seconds,wave,hazard,coins,head,continued\r\n";
  const fs::path csv = dir_ / "runs.csv";
  // There is no script to end the run, so --frames does: 6000 frames are 100 s of game time.
  ASSERT_EQ(launch("--headless --autoplay --frames 6000"), 0) << err_;
  ASSERT_EQ(launch("--export-history " + csv.string()), 0) << err_;
  EXPECT_EQ(read_file(csv), header) << "an autoplayed launch leaves no trace";

  // This uses the same data folder, which the export above showed to hold no runs, so any row
  // exported now comes from this launch.
  ASSERT_EQ(launch("--headless --autoplay --autoplay-records --frames 6000"), 0) << err_;
  ASSERT_EQ(launch("--export-history " + csv.string()), 0) << err_;
  const auto rows = rows_of(read_file(csv));
  // Two rows are the header and at least one run; how many runs the autopilot finishes is left
  // open.
  EXPECT_GE(rows.size(), 2u) << "the autopilot's runs count with --autoplay-records";
}

}  // namespace
