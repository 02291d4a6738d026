// Whole-game runs of the real binary, headless, driven by input scripts.
#include <gtest/gtest.h>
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
using json = nlohmann::ordered_json;

struct RunResult {
  int exit_code = -1;
  std::string err;
  std::vector<json> events;
  std::string raw_events;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }

  // Runs the game headless on the data folder `data` with the given script and extra flags.
  RunResult run(const std::string& script, const std::string& extra = "",
                const std::string& data = "data", const std::string& events = "events.jsonl") {
    const fs::path script_file = write("script.txt", script);
    const fs::path events_file = dir_ / events;
    const std::string command = std::string(PO_GAME_BINARY) + " --headless --data-dir " +
                                (dir_ / data).string() + " --events " + events_file.string() +
                                " --input " + script_file.string() + " " + extra + " 2> " +
                                (dir_ / "stderr.txt").string();
    RunResult r;
    const int status = std::system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read_file(dir_ / "stderr.txt");
    r.raw_events = read_file(events_file);
    std::istringstream lines(r.raw_events);
    for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
    return r;
  }

  static std::vector<json> named(const RunResult& r, const std::string& event) {
    std::vector<json> out;
    for (const auto& e : r.events) {
      if (e["event"] == event)
        out.push_back(e);
    }
    return out;
  }

  fs::path dir_;
};

constexpr const char* kPlayAndSteer = R"(# start, play, steer both ways, quit
seed 7
5 press PlayButton
20 key left
50 press ButRot
80 key right
81 key right
100 quit
)";

TEST_F(HeadlessRun, AFirstLaunchFillsTheStoreAndAScriptedRunPlaysAndSteers) {
  const RunResult r = run(kPlayAndSteer, "--screenshot 4:" + (dir_ / "start.png").string() +
                                             " --screenshot 99:" + (dir_ / "play.png").string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.front()["event"], "scene_loaded");
  EXPECT_EQ(r.events.front()["index"], 0);
  EXPECT_EQ(r.events.back()["event"], "quit");
  EXPECT_EQ(r.events.back()["frame"], 100);
  // Every event starts with its frame and its name.
  for (const auto& e : r.events) {
    ASSERT_EQ(e.begin().key(), "frame");
    ASSERT_EQ(std::next(e.begin()).key(), "event");
  }

  std::map<std::string, json> prefs;
  for (const auto& e : named(r, "pref_set")) prefs[e["key"]] = e["value"];
  EXPECT_EQ(prefs["vibr"], "on");
  EXPECT_EQ(prefs["sound"], "on");
  EXPECT_EQ(prefs["starlvl"], 1);
  EXPECT_EQ(prefs["firstStart"], 1);
  EXPECT_EQ(prefs["adsView"], 1);
  EXPECT_EQ(prefs["head_status"], "1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0");

  const auto loads = named(r, "scene_loaded");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["index"], 1);
  // The press goes down on frame 5; the click comes with its release on frame 6.
  EXPECT_EQ(loads[1]["frame"], 6);

  // Left starts the rotor clockwise and the button reverses it; right then asks for the
  // direction it already has, which is no change.
  const auto steer = named(r, "steer");
  ASSERT_EQ(steer.size(), 2u);
  EXPECT_EQ(steer[0], json::parse(R"({"frame":20,"event":"steer","state":-1,"stop":false})"));
  EXPECT_EQ(steer[1], json::parse(R"({"frame":50,"event":"steer","state":1,"stop":false})"));

  EXPECT_TRUE(fs::file_size(dir_ / "start.png") > 1000);
  EXPECT_TRUE(fs::file_size(dir_ / "play.png") > 1000);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.sqlite3"));
}

TEST_F(HeadlessRun, TheSameInputsGiveTheSameEventLogAndPicturesByteForByte) {
  // The second run takes an extra, earlier picture: what a frame looks like must not depend on
  // which other frames were pictured.
  const RunResult a =
      run(kPlayAndSteer, "--screenshot 70:" + (dir_ / "a.png").string(), "data-a", "a.jsonl");
  const RunResult b = run(kPlayAndSteer,
                          "--screenshot 10:" + (dir_ / "b10.png").string() +
                              " --screenshot 70:" + (dir_ / "b.png").string(),
                          "data-b", "b.jsonl");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(a.raw_events, b.raw_events);
  EXPECT_EQ(read_file(dir_ / "a.png"), read_file(dir_ / "b.png"));
}

TEST_F(HeadlessRun, ASecondLaunchKeepsWhatTheFirstStored) {
  ASSERT_EQ(run("10 quit\n").exit_code, 0);
  const RunResult second = run("10 quit\n");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_TRUE(named(second, "pref_set").empty());
}

TEST_F(HeadlessRun, ADamagedStoreIsMovedAsideAndTheGameStartsFresh) {
  fs::create_directories(dir_ / "data");
  write("data/prefs.sqlite3", "this is not a database, but it was the player's");
  const RunResult r = run("10 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  int moved = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
    if (entry.path().filename().string().starts_with("prefs.sqlite3.damaged-")) {
      ++moved;
      EXPECT_EQ(read_file(entry.path()), "this is not a database, but it was the player's");
    }
  }
  EXPECT_EQ(moved, 1);
  EXPECT_FALSE(named(r, "log").empty());
  EXPECT_FALSE(named(r, "pref_set").empty());
}

TEST_F(HeadlessRun, ARecordedWindowedRunReplaysHeadlessToTheSameEvents) {
  // The window runs under SDL's dummy video driver, driven by a script, as a player would drive
  // it; its recording then replays headless on a fresh data folder.
  const fs::path script = write("played.txt", kPlayAndSteer);
  const std::string window_run = std::string("SDL_VIDEODRIVER=dummy ") + PO_GAME_BINARY +
                                 " --data-dir " + (dir_ / "window-data").string() + " --input " +
                                 script.string() + " --uncapped --record " +
                                 (dir_ / "rec.txt").string() + " --events " +
                                 (dir_ / "window.jsonl").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(window_run.c_str()), 0);
  const std::string recording = read_file(dir_ / "rec.txt");
  EXPECT_NE(recording.find("seed 7"), std::string::npos) << recording;
  EXPECT_NE(recording.find("100 quit"), std::string::npos) << recording;

  const RunResult replay = run(recording, "", "replay-data", "replay.jsonl");
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  // The window writes a line or two about its renderer; everything else must match.
  auto without_logs = [](const std::string& raw) {
    std::istringstream lines(raw);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.find(R"("event":"log")") == std::string::npos)
        kept += line + "\n";
    }
    return kept;
  };
  EXPECT_EQ(without_logs(read_file(dir_ / "window.jsonl")), without_logs(replay.raw_events));
  EXPECT_NE(replay.raw_events.find(R"("event":"steer")"), std::string::npos);
}

TEST_F(HeadlessRun, BadScriptsStopTheRunWithTheirLineAndExitCodeTwo) {
  struct Case {
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"5 key left\n3 key right\n", "script.txt:2:"},
      {"0 jump\n", "script.txt:1:"},
      {"2 press NoSuchButton\n5 quit\n",
       "script.txt:1: no active object named \"NoSuchButton\" on frame 2"},
      {"2 key left\n", "needs --frames N or an --input script that ends with quit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult r = run(c.script);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
