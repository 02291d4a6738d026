// The autopilot in the real binary: the start scene's demo, --autoplay and --balance. What a
// player keeps on disk is compared row by row before and after.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every row of every table of a SQLite file, as text, table by table in name order.
std::string rows_of(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + file.string();
  }
  std::vector<std::string> tables;
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &list, nullptr);
  while (sqlite3_step(list) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  sqlite3_finalize(list);
  for (const std::string& table : tables) {
    out += "[" + table + "]\n";
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(), -1, &rows,
                       nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(rows); ++c) {
        const unsigned char* text = sqlite3_column_text(rows, c);
        out += (text ? reinterpret_cast<const char*>(text) : "NULL");
        out += '|';
      }
      out += '\n';
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return out;
}

class AutoplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-autoplay-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int exit_code = -1;
    std::string out;
    std::string err;
    std::vector<json> events;
  };

  // Runs the game with `flags`; headless runs get the data folder and the event log.
  Result run(const std::string& flags, const std::string& script = "") {
    std::string command = std::string(PO_GAME_BINARY) + " " + flags;
    if (!script.empty()) {
      std::ofstream(dir_ / "script.txt") << script;
      command += " --input " + (dir_ / "script.txt").string();
    }
    command += " > " + (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
    Result r;
    const int status = std::system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(dir_ / "out.txt");
    r.err = read_file(dir_ / "err.txt");
    std::istringstream lines(read_file(dir_ / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
    fs::remove(dir_ / "events.jsonl");
    return r;
  }
  std::string headless() const {
    return "--headless --data-dir " + (dir_ / "data").string() + " --events " +
           (dir_ / "events.jsonl").string();
  }
  // What the player keeps: the preference store and the game service's file.
  std::string kept() const {
    return rows_of(dir_ / "data" / "prefs.sqlite3") + rows_of(dir_ / "data" / "services.sqlite3");
  }
  // A player's first launch: one run that dies on its own, its result stored and posted.
  void play_one_run() {
    const Result r = run(headless(),
                         "seed 3\n5 press PlayButton\n900 press ButRot\n960 press MenuButton\n"
                         "1000 quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(named(r, "result_saved").size(), 1u);
  }

  static std::vector<json> named(const Result& r, const std::string& event) {
    std::vector<json> out;
    for (const json& e : r.events) {
      if (e["event"] == event)
        out.push_back(e);
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(AutoplayRun, TheDemoLeavesTheStoreAndTheGameServiceAsTheyWere) {
  play_one_run();
  const std::string before = kept();
  ASSERT_NE(before.find("best|int|"), std::string::npos) << before;

  // Idle on the start scene: the demo plays from 20 s, past the player's best time, until a key.
  const Result r = run(headless() + " --attract", "3000 key space\n3100 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto starts = named(r, "demo");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0]["state"], "start");
  EXPECT_EQ(starts[0]["frame"], 1200);
  EXPECT_EQ(starts[1]["state"], "end");
  EXPECT_EQ(starts[1]["frame"], 3000);
  // The demo had plenty to keep: coins, and seconds past the best.
  EXPECT_FALSE(named(r, "coins").empty());
  EXPECT_FALSE(named(r, "best").empty());

  EXPECT_TRUE(named(r, "pref_set").empty());
  EXPECT_TRUE(named(r, "leaderboard").empty());
  EXPECT_TRUE(named(r, "achievement_unlock").empty());
  EXPECT_EQ(kept(), before);
}

TEST_F(AutoplayRun, AutoplayedRunsCountOnlyWhenTheFlagSaysSo) {
  play_one_run();
  const std::string before = kept();

  const Result sealed = run(headless() + " --autoplay --frames 4000");
  ASSERT_EQ(sealed.exit_code, 0) << sealed.err;
  // From the start scene through a run, its death and result, into the next run.
  std::vector<int> scenes;
  for (const json& e : named(sealed, "scene_loaded")) scenes.push_back(e["index"]);
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 1}));
  ASSERT_EQ(named(sealed, "death").size(), 1u);
  EXPECT_TRUE(named(sealed, "pref_set").empty());
  EXPECT_EQ(kept(), before);

  const Result counted = run(headless() + " --autoplay --autoplay-records --frames 4000");
  ASSERT_EQ(counted.exit_code, 0) << counted.err;
  const auto deaths = named(counted, "death");
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_FALSE(named(counted, "pref_set").empty());
  EXPECT_FALSE(named(counted, "leaderboard").empty());
  EXPECT_NE(kept(), before);
  EXPECT_NE(kept().find("last|int|" + deaths[0]["seconds"].dump() + "|"), std::string::npos);
}

TEST_F(AutoplayRun, TheBalanceTableComesOutTheSameEveryTimeAndTouchesNoFolder) {
  const std::string flags = "--balance 6 --seed 40 --json --data-dir " + (dir_ / "data").string();
  const Result first = run(flags);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const json sheet = json::parse(first.out);
  EXPECT_EQ(sheet["runs"], 6);
  EXPECT_EQ(sheet["first_seed"], 40);
  EXPECT_EQ(sheet["reaction_ms"], 300);
  double shares = 0;
  int runs = 0;
  for (const json& k : sheet["killers"]) {
    shares += k["share"].get<double>();
    runs += k["runs"].get<int>();
  }
  EXPECT_EQ(runs + sheet["capped"].get<int>(), 6);
  EXPECT_NEAR(shares, runs / 6.0, 1e-9);
  EXPECT_GT(sheet["survival_seconds"]["p90"].get<double>(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "data"));

  // The runs are shared out among processes as they finish; the table does not depend on it.
  EXPECT_EQ(run(flags).out, first.out);
  // A slower player is another table.
  EXPECT_NE(run(flags + " --autoplay-reaction 600").out, first.out);

  const Result text = run("--balance 2");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("Balance sheet: 2 autoplayed runs (seeds 1-2)"), std::string::npos)
      << text.out;
}

}  // namespace
