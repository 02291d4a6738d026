// The timed gift and the switches in the real binary, over two launches on one data folder:
// what the first stores, the second goes on from.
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

class GiftRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-gift-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays `script` headless on the data folder from the UTC moment `now`; the exit status, with
  // the events of the run in `events_`.
  int run(const std::string& script, const std::string& now) {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        std::string(PO_GAME_BINARY) + " --headless --data-dir " + (dir_ / "data").string() +
        " --now " + now + " --events " + (dir_ / "events.jsonl").string() + " --input " +
        (dir_ / "script.txt").string() + " 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    events_.clear();
    std::ifstream in(dir_ / "events.jsonl");
    for (std::string line; std::getline(in, line);) events_.push_back(json::parse(line));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The events of one name, as "frame: field=value ..." of the named fields.
  std::vector<std::string> told(const std::string& event, const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    for (const auto& e : events_) {
      if (e["event"] != event)
        continue;
      std::string line = std::to_string(e["frame"].get<int>()) + ":";
      for (const auto& f : fields) line += " " + f + "=" + e[f].dump();
      out.push_back(line);
    }
    return out;
  }

  fs::path dir_;
  std::vector<json> events_;
};

TEST_F(GiftRun, ASecondLaunchWaitsOutTheFirstGiftsFiveMinutesThenDoublesTheWait) {
  ASSERT_EQ(run("5 press GiftButton\n"
                "10 press CollectButton\n"
                "15 press SoundSwitch\n"
                "20 quit\n",
                "2026-10-31T20:00:00Z"),
            0);
  EXPECT_EQ(told("gift", {"coins", "next_ready"}),
            std::vector<std::string>{"11: coins=150 next_ready=\"2026-10-31T20:05:00Z\""});
  EXPECT_EQ(told("coins", {"delta", "balance"}),
            std::vector<std::string>{"11: delta=150 balance=150"});
  EXPECT_EQ(told("switch", {"name", "on"}),
            std::vector<std::string>{"16: name=\"sound\" on=false"});

  // Two minutes later the gift still waits: its button takes no press until the moment.
  ASSERT_EQ(run("5 press GiftButton\n"
                "10 clock 3\n"
                "15 press GiftButton\n"
                "20 press CollectButton\n"
                "25 press SoundSwitch\n"
                "30 quit\n",
                "2026-10-31T20:02:00Z"),
            0);
  EXPECT_EQ(told("gift", {"coins", "next_ready"}),
            std::vector<std::string>{"21: coins=150 next_ready=\"2026-10-31T20:15:00Z\""});
  EXPECT_EQ(told("coins", {"delta", "balance"}),
            std::vector<std::string>{"21: delta=150 balance=300"});
  EXPECT_EQ(told("notification", {"stage", "at"}),
            std::vector<std::string>{"21: stage=\"scheduled\" at=\"2026-10-31T20:15:00Z\""});
  EXPECT_EQ(told("switch", {"name", "on"}), std::vector<std::string>{"26: name=\"sound\" on=true"})
      << "the sound stayed off from the first launch";
}

}  // namespace
