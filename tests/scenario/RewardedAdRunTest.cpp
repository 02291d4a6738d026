// The rewarded advertisements in whole runs of the real binary, headless, under each `--ads`
// mode: the continue after a death past 20 s, and the coins advertisement after a run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Steers through the first waves and then lets a hazard take the head, past 20 s.
constexpr const char* kLongRun = R"(seed 1
30 press PlayButton
70 key left
417 key right
815 key left
1501 key right
2045 key left
)";

class AdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-adrun-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the script on a fresh data folder; the events of the run, in order.
  std::vector<json> run(const std::string& script, const std::string& flags) {
    fs::remove_all(dir_ / "data");
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        std::string(PO_GAME_BINARY) + " --headless --data-dir " + (dir_ / "data").string() +
        " --events " + (dir_ / "events.jsonl").string() + " --input " +
        (dir_ / "script.txt").string() + " " + flags + " 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<json> events;
    std::ifstream in(dir_ / "events.jsonl");
    for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
    return events;
  }
  static std::vector<json> named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : events) {
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }
  static std::vector<std::string> stages(const std::vector<json>& events, const char* kind) {
    std::vector<std::string> out;
    for (const auto& e : named(events, "ad")) {
      if (e["kind"] == kind)
        out.push_back(e["stage"]);
    }
    return out;
  }
  static std::vector<int> scenes_after(const std::vector<json>& events, int frame) {
    std::vector<int> out;
    for (const auto& e : named(events, "scene_loaded")) {
      if (e["frame"].get<int>() > frame)
        out.push_back(e["index"]);
    }
    return out;
  }
  // The frame of the death in kLongRun and its seconds.
  std::pair<int, int> death_of_long_run() {
    const auto deaths = named(run(std::string(kLongRun) + "4000 quit\n", ""), "death");
    EXPECT_EQ(deaths.size(), 1u);
    if (deaths.empty())
      return {0, 0};
    return {deaths[0]["frame"].get<int>(), deaths[0]["seconds"].get<int>()};
  }

  fs::path dir_;
};

struct ContinueCase {
  const char* name;
  const char* mode;
  bool offered;
  std::vector<std::string> stages;
  std::vector<int> scenes;  // loaded after the death
  bool resumed;             // the run went on from the start of its band
};

class ContinueModes : public AdRun, public ::testing::WithParamInterface<ContinueCase> {};

// A death past 20 s, the continue taken at once: watched to the end it resumes the run at the
// start of its 20-second band; never loaded, nothing is offered; failing to show, the run ends
// with its result stored instead of leaving the dead run on screen with nothing to press.
TEST_P(ContinueModes, TheContinueGoesOnOrEndsTheRunButNeverStrandsThePlayer) {
  const ContinueCase& c = GetParam();
  const auto [death, seconds] = death_of_long_run();
  ASSERT_GE(seconds, 20) << "the run must reach the second wave";
  std::ostringstream script;
  script << kLongRun << death + 60 << " press ButRot\n";
  if (c.offered)
    script << death + 100 << " press ContinueButton\n";
  script << death + 700 << " quit\n";
  const auto events = run(script.str(), std::string("--ads ") + c.mode);

  EXPECT_EQ(named(events, "continue_offer").size(), c.offered ? 1u : 0u);
  EXPECT_EQ(stages(events, "continue"), c.stages);
  EXPECT_EQ(scenes_after(events, death), c.scenes);
  const auto saved = named(events, "result_saved");
  if (c.resumed) {
    EXPECT_TRUE(saved.empty());
    // The continued run counts on from the first second of the band the head died in.
    int first_after = -1;
    for (const auto& e : named(events, "second")) {
      if (e["frame"].get<int>() > death + 100) {
        first_after = e["seconds"];
        break;
      }
    }
    EXPECT_EQ(first_after, seconds / 20 * 20 + 1);
  } else {
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["last"], seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AdRun, ContinueModes,
    ::testing::Values(
        ContinueCase{
            "Ok", "ok", true, {"loaded", "shown", "rewarded", "closed", "loaded"}, {1}, true},
        // The fresh one takes 6 s to load, past the end of the run.
        ContinueCase{"Slow", "slow", true, {"loaded", "shown", "rewarded", "closed"}, {1}, true},
        ContinueCase{"FailLoad", "fail-load", false, {"failed_load"}, {2}, false},
        ContinueCase{"FailShow", "fail-show", true, {"loaded", "failed_show"}, {2}, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// After a short run: the coins advertisement pays 100 coins once; the back key closes it early,
// paying nothing and staying on the after-run scene.
TEST_F(AdRun, TheCoinsAdvertisementAfterARunPaysOnceAndEscapeClosesItWithoutLeaving) {
  const std::string short_run = "seed 1\n30 press PlayButton\n450 press ButRot\n";
  // The second tap, where the button was, finds it hidden.
  const auto watched = run(short_run + "520 press AddCoin\n1000 tap 270 912\n1100 quit\n", "");
  std::vector<int> gains;
  for (const auto& e : named(watched, "coins")) gains.push_back(e["delta"]);
  EXPECT_EQ(gains, std::vector<int>{100});
  EXPECT_EQ(stages(watched, "coins"),
            (std::vector<std::string>{"loaded", "shown", "rewarded", "closed", "loaded"}));

  const auto closed = run(short_run + "520 press AddCoin\n600 key escape\n700 quit\n", "");
  EXPECT_TRUE(named(closed, "coins").empty());
  EXPECT_EQ(stages(closed, "coins"),
            (std::vector<std::string>{"loaded", "shown", "closed", "loaded"}));
  EXPECT_TRUE(scenes_after(closed, 451).empty()) << "the key went to the advertisement alone";
}

}  // namespace
