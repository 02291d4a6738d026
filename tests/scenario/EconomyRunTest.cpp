// The economy end to end, in the real binary: a run's pickups pay into the wallet, the shop
// and the collection spend it, and the event log and the store on disk agree on every coin.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/MemoryDebugLog.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EconomyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-economy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays `script` headless on the data folder, and returns its exit status; the events are in
  // `events_`.
  int run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        std::string(PO_GAME_BINARY) + " --headless --data-dir " + (dir_ / "data").string() +
        " --events " + (dir_ / "events.jsonl").string() + " --input " +
        (dir_ / "script.txt").string() + " 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    events_.clear();
    std::istringstream lines(read_text(dir_ / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) events_.push_back(json::parse(line));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string err() const { return read_text(dir_ / "stderr.txt"); }

  std::vector<json> named(const std::string& event) const {
    std::vector<json> out;
    for (const auto& e : events_) {
      if (e["event"] == event)
        out.push_back(e);
    }
    return out;
  }

  // Events of one frame.
  std::vector<json> on_frame(const json& frame, const std::string& event) const {
    std::vector<json> out;
    for (const auto& e : named(event)) {
      if (e["frame"] == frame)
        out.push_back(e);
    }
    return out;
  }

  // The store on disk, as the next launch will find it.
  po::SqlitePreferenceStore store() {
    return po::SqlitePreferenceStore(dir_ / "data" / "prefs.sqlite3", log_,
                                     [] { return std::chrono::system_clock::time_point{}; });
  }

  fs::path dir_;
  std::vector<json> events_;
  po::MemoryDebugLog log_;
};

// A new player's data folder (made by a first launch) with a few coins saved from earlier runs:
// fewer than the level and the tier cost together, so the purchases below need what the run
// brings in.
constexpr int kSaved = 300;

// The run: the seed, the steering, and leaving the run for the menu on kLeave. The head takes
// a snowflake and two coins and closes two full circles on the way. Found by
// tests/scenario/find_pickup_run.py (seed 6 of the first few it tried): it steers with the arrow
// keys every 0.3 s, trying both ways a second ahead in the real game, and stops once two coins
// and a power-up are taken. A change to the run's draws or its motion breaks this run: search
// again and put the new one here.
constexpr const char* kRun = R"(seed 6
5 press PlayButton
20 key right
110 key left
128 key right
308 key left
326 key right
380 key left
416 key right
452 key left
488 key right
560 key left
578 key right
794 key left
854 key escape
)";
constexpr int kLeave = 854;

// Then the shop, one level, the collection, a tier's reveal (about 5.5 s), wearing the first
// head again, and back to the menu.
std::string after_the_run(int leave) {
  const auto at = [leave](int after, const std::string& what) {
    return std::to_string(leave + after) + " " + what + "\n";
  };
  return at(30, "press ShopButton") + at(60, "press BuyBomb") + at(90, "press BackButton") +
         at(120, "press HeadsButton") + at(150, "press BuyTier0") + at(180, "press BuyTier0") +
         at(540, "press Head0") + at(570, "press BackButton") + at(600, "quit");
}

TEST_F(EconomyRun, ARunsCoinsBuyALevelAndRevealAHeadAndTheStoreAgreesWithTheLog) {
  ASSERT_EQ(run("10 quit\n"), 0) << err();
  store().set_int("coin", kSaved);
  ASSERT_EQ(run(std::string(kRun) + after_the_run(kLeave)), 0) << err();

  std::vector<int> scenes;
  for (const auto& e : named("scene_loaded")) scenes.push_back(e["index"]);
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 0, 3, 0, 4, 0}));

  // Every change of the balance follows from the one before, is written to the store in its
  // frame, and gains come only from the run.
  const auto coins = named("coins");
  ASSERT_FALSE(coins.empty());
  long long balance = kSaved;
  long long earned = 0;
  for (const auto& c : coins) {
    balance += c["delta"].get<long long>();
    EXPECT_EQ(c["balance"], balance) << c;
    bool stored = false;
    for (const auto& p : on_frame(c["frame"], "pref_set"))
      stored |= p["key"] == "coin" && p["value"] == c["balance"];
    EXPECT_TRUE(stored) << c;
    if (c["delta"] > 0) {
      EXPECT_LE(c["frame"], kLeave) << "a gain outside the run: " << c;
      earned += c["delta"].get<long long>();
    }
  }

  // The run did what it was found for.
  int coins_taken = 0;
  for (const auto& p : named("pickup")) coins_taken += p["template"] == "Coin";
  EXPECT_GE(coins_taken, 2) << "the run no longer takes its coins: search for a new one";
  EXPECT_FALSE(named("power_up").empty()) << "nor its power-up";
  EXPECT_FALSE(named("circle").empty()) << "nor a full circle";

  // Every gain is paid for one thing taken, in its frame, and every thing taken is paid once:
  // a coin 10 to 18 (an even amount), a full circle what it says. (This run takes no bomb, whose
  // payments come later, one per object it blasts.)
  std::vector<json> unpaid;
  for (const auto& p : named("pickup")) {
    EXPECT_NE(p["template"], "Bomb") << "the run was meant to take no bomb";
    if (p["template"] == "Coin")
      unpaid.push_back(p);
  }
  for (const auto& circle : named("circle")) unpaid.push_back(circle);
  for (const auto& c : coins) {
    if (c["delta"] <= 0)
      continue;
    const int delta = c["delta"];
    const auto paid_for = std::find_if(unpaid.begin(), unpaid.end(), [&](const json& u) {
      if (u["frame"] != c["frame"])
        return false;
      if (u["event"] == "circle")
        return u["coins"] == delta;
      return delta >= 10 && delta <= 18 && delta % 2 == 0;
    });
    if (paid_for == unpaid.end()) {
      ADD_FAILURE() << "a gain for nothing taken: " << c;
      continue;
    }
    unpaid.erase(paid_for);
  }
  EXPECT_TRUE(unpaid.empty()) << "taken and not paid: " << json(unpaid);

  // A power-up starts, maybe thins, and ends before it starts again.
  std::map<std::string, std::string> state;
  for (const auto& p : named("power_up")) {
    std::string& now = state[p["kind"]];
    const std::string next = p["state"];
    EXPECT_EQ(next == "start", now.empty() || now == "end") << p;
    now = next;
  }

  // One level bought, paid once, in its frame.
  const auto bought = named("level_bought");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]["power_up"], "bomb");
  EXPECT_EQ(bought[0]["level"], 2);
  EXPECT_EQ(bought[0]["price"], 100);
  const auto paid_level = on_frame(bought[0]["frame"], "coins");
  ASSERT_EQ(paid_level.size(), 1u);
  EXPECT_EQ(paid_level[0]["delta"], -100);

  // One reveal for two presses: the second came while the first ran and took nothing.
  const auto reveals = named("reveal");
  ASSERT_EQ(reveals.size(), 1u);
  EXPECT_EQ(reveals[0]["tier"], 0);
  const int opened = reveals[0]["opened"];
  EXPECT_TRUE(opened >= 1 && opened <= 8) << "the first page sells heads 1 to 8";
  const auto paid_head = on_frame(reveals[0]["frame"], "coins");
  ASSERT_EQ(paid_head.size(), 1u);
  EXPECT_EQ(paid_head[0]["delta"], -250);
  const auto selected = named("head_selected");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0]["index"], 0);

  // Spent only what was bought: the level and the tier.
  long long spent = 0;
  for (const auto& c : coins) {
    if (c["delta"] < 0)
      spent -= c["delta"].get<long long>();
  }
  EXPECT_EQ(spent, 350);
  EXPECT_GE(kSaved + earned, 350) << "the run did not bring in enough for both";

  // The next launch finds what the log says.
  auto prefs = store();
  EXPECT_EQ(prefs.get_int("coin"), kSaved + earned - 350);
  EXPECT_EQ(prefs.get_int("coin"), coins.back()["balance"]);
  EXPECT_EQ(prefs.get_int("bomblvl"), 2);
  EXPECT_EQ(prefs.get_int("snowlvl"), 1);
  EXPECT_EQ(prefs.get_int("starlvl"), 1);
  std::string status(27 * 2 - 1, ';');
  for (int i = 0; i < 27; ++i)
    status[static_cast<std::size_t>(2 * i)] = i == 0 || i == opened ? '1' : '0';
  EXPECT_EQ(prefs.get_string("head_status"), status);
  EXPECT_EQ(prefs.get_int("head"), 0) << "the head worn last";
}

}  // namespace
