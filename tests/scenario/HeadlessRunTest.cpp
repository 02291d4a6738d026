// Whole-game runs of the real binary, headless, driven by input scripts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/LocalGameServices.h"
#include "platform/MemoryDebugLog.h"
#include "platform/SqlitePreferenceStore.h"
#include "services/GameServiceSettings.h"
#include "state/AchieveName.h"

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
    const std::string command = launcher_ + PO_GAME_BINARY + " --headless --data-dir " +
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
  // Put before the game's command, e.g. to run it as another user.
  std::string launcher_;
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
  ASSERT_GE(r.events.size(), 2u);
  EXPECT_EQ(r.events[0]["event"], "language");
  EXPECT_EQ(r.events[0]["code"], "en");
  EXPECT_EQ(r.events[1]["event"], "scene_loaded");
  EXPECT_EQ(r.events[1]["index"], 0);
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

TEST_F(HeadlessRun, HeadlessTextsAreEnglishUnlessLanguageAsksAndAnUnknownOneSaysSo) {
  constexpr const char* kLook = "10 quit\n";
  // The system's language must not reach a headless run: its pictures are the same anywhere.
  launcher_ = "LANGUAGE=de LC_ALL=fr_FR.UTF-8 LANG=ru_RU.UTF-8 ";
  const fs::path english = dir_ / "en.png";
  const RunResult plain = run(kLook, "--screenshot 5:" + english.string(), "en");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(named(plain, "language").size(), 1u);
  EXPECT_EQ(named(plain, "language")[0]["code"], "en");

  const fs::path german = dir_ / "de.png";
  const RunResult asked = run(kLook, "--language de --screenshot 5:" + german.string(), "de");
  ASSERT_EQ(asked.exit_code, 0) << asked.err;
  ASSERT_EQ(named(asked, "language").size(), 1u);
  EXPECT_EQ(named(asked, "language")[0]["code"], "de");
  EXPECT_NE(read_file(english), read_file(german)) << "the start scene's words are German";

  const RunResult unknown = run(kLook, "--language xx", "xx");
  ASSERT_EQ(unknown.exit_code, 0) << unknown.err;
  EXPECT_EQ(named(unknown, "language")[0]["code"], "en");
  bool said = false;
  for (const auto& e : named(unknown, "log"))
    said = said || e["text"].get<std::string>().find("\"xx\"") != std::string::npos;
  EXPECT_TRUE(said) << unknown.raw_events;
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

// File modes do not bite root: the game runs as `nobody`, owner of stores it may read but not
// write.
TEST_F(HeadlessRun, AStoreThatCannotBeWrittenIsPlayedFromAndSaysOnceThatNothingIsSaved) {
  const char* kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  const bool root = ::geteuid() == 0;
  if (root && std::system((kAsNobody + std::string("true")).c_str()) != 0) {
    GTEST_SKIP() << "cannot run the game as an unprivileged user to make modes bite";
  }
  ASSERT_EQ(run("10 quit\n").exit_code, 0);
  const std::string before = read_file(dir_ / "data" / "prefs.sqlite3");
  if (root) {
    ASSERT_EQ(std::system(("chown -R nobody:nogroup " + dir_.string()).c_str()), 0);
    launcher_ = kAsNobody;
  }
  for (const char* name : {"prefs.sqlite3", "services.sqlite3"}) {
    fs::permissions(dir_ / "data" / name, fs::perms::owner_read);
  }

  const RunResult r = run("10 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The first launch's values are there: nothing needs writing afresh.
  EXPECT_TRUE(named(r, "pref_set").empty());
  const auto count = [&r](const std::string& text) {
    size_t n = 0;
    for (size_t at = r.err.find(text); at != std::string::npos; at = r.err.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("prefs.sqlite3 cannot be written"), 1u) << r.err;
  EXPECT_EQ(count("progress will not be saved"), 1u) << r.err;
  EXPECT_EQ(count("services.sqlite3 cannot be written"), 1u) << r.err;
  EXPECT_TRUE(read_file(dir_ / "data" / "prefs.sqlite3") == before);
  for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
  }
}

// The whole loop without a pointer: keys and the pad's buttons only.
constexpr const char* kKeysOnly =
    R"(# play, die, results, menu, the how-to panel; play, die, restart
seed 3
5 key return
20 key left
900 key space
930 key down
932 key down
935 key return
960 key down
962 key down
965 key return
970 key return
975 key escape
980 key return
985 key pad_east
990 key pad_start
1010 key pad_south
1900 key pad_south
1930 key pad_start
1950 key escape
1965 key tab
1970 key shift
1970 key tab
1975 key tab
1980 key return
2000 quit
)";

TEST_F(HeadlessRun, ARecordedWindowedRunReplaysHeadlessToTheSameEvents) {
  // The window runs under SDL's dummy video driver, driven by a script, as a player would drive
  // it; its recording then replays headless on a fresh data folder. The keys-only run holds
  // Shift+Tab, which the recording must keep together.
  for (const char* played : {kPlayAndSteer, kKeysOnly}) {
    const fs::path script = write("played.txt", played);
    const std::string window_run = std::string("SDL_VIDEODRIVER=dummy ") + PO_GAME_BINARY +
                                   " --data-dir " + (dir_ / "window-data").string() + " --input " +
                                   script.string() + " --uncapped --record " +
                                   (dir_ / "rec.txt").string() + " --events " +
                                   (dir_ / "window.jsonl").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(window_run.c_str()), 0);
    const std::string recording = read_file(dir_ / "rec.txt");
    const bool keys_only = played == kKeysOnly;
    EXPECT_NE(recording.find(keys_only ? "seed 3" : "seed 7"), std::string::npos) << recording;
    EXPECT_NE(recording.find(keys_only ? "2000 quit" : "100 quit"), std::string::npos) << recording;
    if (keys_only) {
      EXPECT_NE(recording.find("1970 key shift\n1970 key tab\n"), std::string::npos) << recording;
    }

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
    fs::remove_all(dir_ / "window-data");
    fs::remove_all(dir_ / "replay-data");
  }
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

constexpr const char* kBuyAHead =
    R"(# the collection: buy a tier 0 head, wear the pumpkin again, then the new one, and play
seed 3
5 press HeadsButton
20 press BuyTier0
# the reveal of eight locked heads lasts 5.5 s
360 press Head0
380 key escape
400 press HeadsButton
420 quit
)";

TEST_F(HeadlessRun, AHeadBoughtInTheCollectionIsStoredAndWornAndTheLogRepeatsItself) {
  const RunResult a = run(kBuyAHead, "--test-aids", "data-a", "a.jsonl");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  std::vector<int> scenes;
  for (const auto& e : named(a, "scene_loaded")) scenes.push_back(e["index"]);
  EXPECT_EQ(scenes, (std::vector<int>{0, 4, 0, 4}));

  const auto reveals = named(a, "reveal");
  ASSERT_EQ(reveals.size(), 1u);
  EXPECT_EQ(reveals[0]["tier"], 0);
  const int opened = reveals[0]["opened"];
  const auto coins = named(a, "coins");
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0]["delta"], -250);
  EXPECT_EQ(coins[0]["balance"], 500);
  const auto selected = named(a, "head_selected");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0]["index"], 0);

  // Stored with the payment, in the frame of the press. (The test aids lock the heads again
  // at every load of the menu.)
  std::map<std::string, json> paid;
  for (const auto& e : named(a, "pref_set")) {
    if (e["frame"] == reveals[0]["frame"])
      paid[e["key"]] = e["value"];
  }
  EXPECT_EQ(paid["head"], opened);
  const std::string status = paid["head_status"];
  EXPECT_EQ(status[static_cast<std::size_t>(2 * opened)], '1');

  const RunResult b = run(kBuyAHead, "--test-aids", "data-b", "b.jsonl");
  EXPECT_EQ(a.raw_events, b.raw_events);
}

TEST_F(HeadlessRun, TheSettingsScreensChoicesAreKeptInTheDataFolderAndTheNextRunStartsFromThem) {
  constexpr const char* kChange = R"(5 press SettingsButton
20 press MusicDown
30 press MusicDown
40 press ShakeSwitch
50 press LanguageNext
60 press LanguageNext
80 quit
)";
  const RunResult first = run(kChange);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string file = read_file(dir_ / "data" / "settings.toml");
  EXPECT_NE(file.find("music_volume = 80"), std::string::npos) << file;
  EXPECT_NE(file.find("screen_shake = false"), std::string::npos) << file;
  EXPECT_NE(file.find("language = 'de'"), std::string::npos) << file;
  ASSERT_EQ(named(first, "language").size(), 2u);
  EXPECT_EQ(named(first, "language")[1]["code"], "de") << "shown at once";
  // The same inputs on the same folder contents give the same log, byte for byte.
  fs::rename(dir_ / "data", dir_ / "first-data");
  EXPECT_EQ(run(kChange).raw_events, first.raw_events);

  // The next launch reads them back: one step down from 80 %. A headless run starts in English
  // whatever the file says, so its pictures are the same on every machine.
  const RunResult next = run("5 press SettingsButton\n20 press MusicDown\n40 quit\n");
  ASSERT_EQ(next.exit_code, 0) << next.err;
  ASSERT_EQ(named(next, "setting").size(), 1u);
  EXPECT_EQ(named(next, "setting")[0]["value"], 70);
  EXPECT_EQ(named(next, "language")[0]["code"], "en");
}

}  // namespace

// Two runs of a player who never steers: the still head is hit within seconds. The first run
// ends through the after-run scene's menu button, the second through its restart button.
constexpr const char* kTwoRuns = R"(# play, die, results, menu; play, die, results, restart
seed 3
5 press PlayButton
900 press ButRot
960 press MenuButton
1000 press PlayButton
1900 press ButRot
1960 press Restart
2000 quit
)";

TEST_F(HeadlessRun, ARunGoesFromTheMenuThroughADeathToTheResultsAndBack) {
  const RunResult r = run(kTwoRuns);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<int> scenes;
  for (const auto& e : named(r, "scene_loaded")) scenes.push_back(e["index"]);
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 0, 1, 2, 1}));

  // Each run: hazards of the first wave, never twice in a lane, the first never in lane 0,
  // until one kills the head; no continue is offered while no advertisement is loaded.
  const auto deaths = named(r, "death");
  ASSERT_EQ(deaths.size(), 2u);
  const auto spawns = named(r, "spawn");
  ASSERT_FALSE(spawns.empty());
  EXPECT_NE(spawns.front()["lane"], 0);
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    EXPECT_EQ(spawns[i]["wave"], 4);
    EXPECT_LT(spawns[i]["seconds"], 20);
    if (i > 0 && spawns[i]["frame"].get<int>() - spawns[i - 1]["frame"].get<int>() < 60) {
      EXPECT_NE(spawns[i]["lane"], spawns[i - 1]["lane"]);
    }
  }
  // Nothing falls after a death until the next run starts.
  for (const auto& s : spawns) {
    const int frame = s["frame"];
    EXPECT_FALSE(frame > deaths[0]["frame"].get<int>() && frame <= 1001) << s.dump();
    EXPECT_FALSE(frame > deaths[1]["frame"].get<int>() && frame <= 1961) << s.dump();
  }
  EXPECT_TRUE(named(r, "continue_offer").empty());
  EXPECT_EQ(named(r, "achievement_increment").size(), 2u);

  // The time shown at the death is the result stored at the press, and the best keeps the
  // longer of the two runs.
  const auto saved = named(r, "result_saved");
  ASSERT_EQ(saved.size(), 2u);
  const int first = deaths[0]["seconds"], second = deaths[1]["seconds"];
  EXPECT_GT(first, 0);
  EXPECT_EQ(saved[0]["last"], first);
  EXPECT_EQ(saved[0]["best"], first);
  EXPECT_EQ(saved[1]["last"], second);
  EXPECT_EQ(saved[1]["best"], std::max(first, second));
  const auto seconds = named(r, "second");
  ASSERT_FALSE(seconds.empty());
  EXPECT_EQ(seconds.front()["seconds"], 1);
  // Every result is posted to the leaderboard at its press.
  bool posted_second = false;
  for (const auto& e : named(r, "leaderboard"))
    posted_second |= e["frame"] == 1900 && e["score"] == second;
  EXPECT_TRUE(posted_second);

  // What the store and the game service kept on disk.
  po::MemoryDebugLog log;
  auto utc = [] { return std::chrono::system_clock::time_point{}; };
  {
    po::SqlitePreferenceStore store(dir_ / "data" / "prefs.sqlite3", log, utc);
    EXPECT_EQ(store.get_int("last"), second);
    EXPECT_EQ(store.get_int("best"), std::max(first, second));
  }
  po::LocalGameServices services(
      po::LocalGameServicesDef{.path = dir_ / "data" / "services.sqlite3",
                               .catalogue = po::game_services_catalogue(),
                               .player_name = "Player"},
      log, utc);
  const auto board = services.leaderboard();
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].score, std::max(first, second));
  EXPECT_EQ(board[0].day, "2026-10-31");
  EXPECT_EQ(services.achievement(po::achievement_id(po::AchieveName::Death)).steps, 2);
}

TEST_F(HeadlessRun, TheWholeLoopPlaysByKeysAndPadButtonsAlone) {
  const RunResult r = run(kKeysOnly);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<std::pair<int, int>> loads;  // frame, scene
  for (const auto& e : named(r, "scene_loaded")) loads.emplace_back(e["frame"], e["index"]);
  EXPECT_EQ(loads, (std::vector<std::pair<int, int>>{
                       {0, 0},
                       {5, 1},     // Enter presses Play, the start scene's default
                       {900, 2},   // Space presses the round button after the death
                       {935, 0},   // Down shows the ring on Restart, Down, Enter: Menu
                       {990, 1},   // the pad's Start presses Play; not at 980, see below
                       {1900, 2},  // the pad's south button presses the round button
                       {1930, 1},  // the pad's Start presses Restart
                       {1950, 0},  // Escape leaves the run
                       {1980, 1},  // Tab shows the ring (the run hid it) on Play; Shift+Tab
                                   // wraps to the last button, Tab back to Play, Enter
                   }));
  // The ring stays on into the start scene. Down twice (past the shop's button) and Enter open
  // the how-to panel, whose focus starts on its next-page arrow; Escape closes it and the focus
  // goes back to the how-to button, so Enter opens the panel again instead of starting a run,
  // and the pad's east button closes it.

  // In the play scene the arrows steer and the south button reverses, as the round button does.
  std::map<int, int> steer;  // frame, state
  for (const auto& e : named(r, "steer")) steer[e["frame"]] = e["state"];
  EXPECT_EQ(steer[20], -1);
  EXPECT_EQ(steer.count(1010), 1u) << "the south button started the second run's rotor";
  EXPECT_EQ(named(r, "death").size(), 2u);
  EXPECT_EQ(named(r, "result_saved").size(), 2u);
}

// The flags that dress the game for testing reach the scenes and the game service.
TEST_F(HeadlessRun, SignedOutRunsPostNothingAndTheTestAidsWriteTheirValues) {
  const RunResult r = run(kTwoRuns, "--signed-out --test-aids");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  bool login_failed = false;
  for (const auto& e : named(r, "log")) login_failed |= e["text"] == "Login Failed";
  EXPECT_TRUE(login_failed);
  EXPECT_TRUE(named(r, "leaderboard").empty());
  EXPECT_EQ(named(r, "result_saved").size(), 2u) << "the game plays on as before";
  // Increments are handed over even signed out; the service itself keeps none.
  EXPECT_EQ(named(r, "achievement_increment").size(), 2u);

  // The start scene overwrites the store at each of its loads.
  std::vector<std::string> written;
  for (const auto& e : named(r, "pref_set")) {
    if (e["key"] == "coin") {
      EXPECT_EQ(e["value"], 750);
    }
    written.push_back(e["key"]);
  }
  EXPECT_EQ(std::count(written.begin(), written.end(), "coin"), 2) << "two loads of the menu";
}

// The shop from the menu: levels bought with the test aids' 750 coins are on disk for the next
// launch, and a press on a button the balance cannot pay takes nothing. (It quits from the
// shop: the start scene's test aids would write their values again.)
TEST_F(HeadlessRun, LevelsBoughtInTheShopArePaidOnceEachAndKeptOnDisk) {
  const RunResult r = run(R"(# menu, shop, five buys and one too many
5 press ShopButton
20 press BuyBomb
30 press BuyBomb
40 press BuyStar
50 press BuySnow
60 press BuySnow
70 press BuySnow
90 quit
)",
                          "--test-aids");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> bought;
  for (const auto& e : named(r, "level_bought")) {
    bought.push_back(e["power_up"].get<std::string>() + " " +
                     std::to_string(e["level"].get<int>()) + " " +
                     std::to_string(e["price"].get<int>()));
  }
  // 750 = 100 + 150 + 100 + 100 + 150, and the snowflake's third step (200) is out of reach.
  EXPECT_EQ(bought, (std::vector<std::string>{"bomb 2 100", "bomb 3 150", "star 2 100",
                                              "snow 2 100", "snow 3 150"}));
  int spent = 0;
  for (const auto& e : named(r, "coins")) spent -= e["delta"].get<int>();
  EXPECT_EQ(spent, 600);
  ASSERT_EQ(named(r, "scene_loaded").size(), 2u);
  EXPECT_EQ(named(r, "scene_loaded")[1]["index"], 3);

  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(dir_ / "data" / "prefs.sqlite3", log,
                                  [] { return std::chrono::system_clock::time_point{}; });
  EXPECT_EQ(store.get_int("coin"), 150);
  EXPECT_EQ(store.get_int("bomblvl"), 3);
  EXPECT_EQ(store.get_int("snowlvl"), 3);
  EXPECT_EQ(store.get_int("starlvl"), 2);
}
