// The rewards end to end, in one launch of the real binary: the timed gift, the wheel's free
// spin and its re-spin through an advertisement, a run continued through an advertisement and
// the coins advertisement after it. The event log and the store on disk must agree on every
// coin, every stored moment and every reminder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Seconds since 1970 of a UTC moment written "YYYY-MM-DD HH:MM:SS" (the store's date text) or
// "YYYY-MM-DDTHH:MM:SSZ" (the event log's); nothing for anything else.
std::optional<long long> utc_seconds(const std::string& text) {
  std::tm tm{};
  char sep = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &sep, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 7 ||
      (sep != ' ' && sep != 'T'))
    return std::nullopt;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<long long>(timegm(&tm));
}

// What the wheel pays for the angle it stopped at: ten sectors of 36 degrees from 21 degrees,
// each sector's upper bound its own.
int prize_for(double angle) {
  struct Sector {
    double up_to;
    int prize;
  };
  constexpr Sector kSectors[] = {{21, 8},  {57, 60},   {93, 12}, {129, 6},  {165, 40}, {201, 20},
                                 {237, 4}, {273, 500}, {309, 2}, {345, 10}, {360, 8}};
  if (angle < 0)
    return 0;
  for (const Sector& s : kSectors) {
    if (angle <= s.up_to)
      return s.prize;
  }
  return 0;
}

// The scenario, on a fresh data folder from 20:00 UTC. The wheel's spins draw from the gameplay
// random source, so the run after them is not the run of the same seed from the menu: its
// steering was found by tests/scenario/find_long_run.py (`find_long_run.py BINARY PREFIX 1690`,
// PREFIX being the lines up to PlayButton). A change to the wheel's draws, the run's draws or
// its motion breaks it: search again and put the new steering (and the frames after it) here.
constexpr const char* kScript = R"(seed 1
now 2026-10-31T20:00:00Z
# The timed gift: its popup, then its collect button pays 150.
5 press GiftButton
10 press CollectButton
# The wheel: the free spin turns for a few seconds (its speed is drawn) and stops on frame 520.
20 press WheelButton
40 press SpinButton
# The landing's flash, skipped to the popup; collecting pays the prize and starts the wait.
530 press PrizeReveal
560 press CollectButton
# The spin advertisement (loaded since frame 60): its reward turns the wheel again, and it
# closes by itself; the re-spin stops on frame 1585.
600 press ReSpinButton
1595 press PrizeReveal
1625 press CollectButton
# Back to the menu, and a run.
1660 press BackButton
1690 press PlayButton
1705 key right
1741 key left
1795 key right
1849 key left
1867 key right
1921 key left
1939 key right
2335 key left
2353 key right
2425 key left
2461 key right
2551 key left
2569 key right
2803 key left
2821 key right
# The head dies past 20 s (frame 3481): the continue panel, and its advertisement watched to
# the end resumes the run.
3541 press ButRot
3581 press ContinueButton
# The continued run dies on frame 4428 (nothing steers it any more): the after-run scene.
4488 press ButRot
# The coins advertisement, watched to the end; it closes by itself.
4530 press AddCoin
5000 press MenuButton
5030 quit
)";
constexpr long long kStart = 1793476800;  // 2026-10-31T20:00:00Z
constexpr int kFramesPerSecond = 60;

class RewardsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/po-rewards-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ / "script.txt") << kScript;
    const std::string command =
        std::string(PO_GAME_BINARY) + " --headless --data-dir " + (dir_ / "data").string() +
        " --events " + (dir_ / "events.jsonl").string() + " --input " +
        (dir_ / "script.txt").string() + " 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(dir_ / "stderr.txt");
    std::istringstream lines(read_text(dir_ / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) events_.push_back(json::parse(line));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What the scenario must show, one part each.
 public:
  void check_scenes();
  void check_advertisements();
  void check_wheel();
  void check_gift();
  void check_free_spin_wait();
  void check_reminders();
  void check_continue();
  void check_coins();

 protected:
  std::vector<json> named(const std::string& event) const {
    std::vector<json> out;
    for (const auto& e : events_) {
      if (e["event"] == event)
        out.push_back(e);
    }
    return out;
  }
  // The first event of that name after `frame` (the empty object if none).
  json first_after(const std::string& event, int frame) const {
    for (const auto& e : named(event)) {
      if (e["frame"].get<int>() > frame)
        return e;
    }
    return json::object();
  }
  std::vector<std::string> ad_stages(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : named("ad")) {
      if (e["kind"] == kind)
        out.push_back(e["stage"]);
    }
    return out;
  }
  // The frame of an advertisement's stage (the first of them), or -1.
  int ad_frame(const std::string& kind, const std::string& stage) const {
    for (const auto& e : named("ad")) {
      if (e["kind"] == kind && e["stage"] == stage)
        return e["frame"];
    }
    return -1;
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

void RewardsRun::check_scenes() {
  std::vector<int> scenes;
  for (const auto& e : named("scene_loaded")) scenes.push_back(e["index"]);
  // Start, wheel, start, the run, the run again after the continue, after-run, start.
  EXPECT_EQ(scenes, (std::vector<int>{0, 5, 0, 1, 1, 2, 0}));
}

// Each advertisement loads at the start, shows once, pays once at the end of its countdown,
// closes, and the next of its kind loads.
void RewardsRun::check_advertisements() {
  const std::vector<std::string> watched = {"loaded", "shown", "rewarded", "closed", "loaded"};
  for (const char* kind : {"spin", "continue", "coins"}) {
    EXPECT_EQ(ad_stages(kind), watched) << kind;
  }
  // The three watched one after another, in the order the player met them.
  EXPECT_LT(ad_frame("spin", "closed"), ad_frame("continue", "shown"));
  EXPECT_LT(ad_frame("continue", "closed"), ad_frame("coins", "shown"));
}

void RewardsRun::check_wheel() {
  std::vector<std::string> kinds;
  for (const auto& e : named("wheel_spin")) kinds.push_back(e["kind"]);
  ASSERT_EQ(kinds, (std::vector<std::string>{"free", "again"}));
  // The re-spin is the spin advertisement's reward, in its frame.
  EXPECT_EQ(named("wheel_spin")[1]["frame"], ad_frame("spin", "rewarded"));

  const auto stops = named("wheel_stop");
  ASSERT_EQ(stops.size(), 2u);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const json& stop = stops[i];
    EXPECT_GT(stop["frame"].get<int>(), named("wheel_spin")[i]["frame"].get<int>());
    EXPECT_EQ(stop["prize"], prize_for(stop["angle"].get<double>())) << stop;
    // Paid by the popup's collect button, once: the next coins event is that prize.
    const json paid = first_after("coins", stop["frame"]);
    EXPECT_EQ(paid["delta"], stop["prize"]) << stop;
  }
}

void RewardsRun::check_gift() {
  const auto gifts = named("gift");
  ASSERT_EQ(gifts.size(), 1u);
  EXPECT_EQ(gifts[0]["coins"], 150);
  EXPECT_EQ(gifts[0]["next_ready"], "2026-10-31T20:05:00Z");
  const json paid = first_after("coins", gifts[0]["frame"].get<int>() - 1);
  EXPECT_EQ(paid["frame"], gifts[0]["frame"]);
  EXPECT_EQ(paid["delta"], 150);

  auto prefs = store();
  EXPECT_EQ(prefs.get_string("data"), "2026-10-31 20:05:00");
  EXPECT_FLOAT_EQ(prefs.get_float("datacof"), 5.0f);
}

// The free spin's wait begins as its prize is collected: 1430 minutes from then. The re-spin
// leaves it (and its reminder) alone.
void RewardsRun::check_free_spin_wait() {
  std::vector<json> writes;
  for (const auto& p : named("pref_set")) {
    if (p["key"] == "dataSpin")
      writes.push_back(p);
  }
  ASSERT_EQ(writes.size(), 1u) << "the re-spin moved the free spin's wait";
  const int collected = first_after("coins", named("wheel_stop")[0]["frame"])["frame"];
  EXPECT_EQ(writes[0]["frame"], collected);

  auto prefs = store();
  const std::string stored = prefs.get_string("dataSpin");
  EXPECT_EQ(stored, writes[0]["value"]);
  const auto at = utc_seconds(stored);
  ASSERT_TRUE(at) << stored;
  // The wall clock moves with game time: the collect came `collected` frames after 20:00.
  EXPECT_NEAR(static_cast<double>(*at - kStart),
              1430.0 * 60 + static_cast<double>(collected) / kFramesPerSecond, 1.0)
      << stored;
}

// One reminder for the gift, one for the wheel, each for the moment stored, under its key.
void RewardsRun::check_reminders() {
  const auto reminders = named("notification");
  ASSERT_EQ(reminders.size(), 2u);
  for (const auto& r : reminders) EXPECT_EQ(r["stage"], "scheduled") << r;
  auto prefs = store();
  EXPECT_EQ(utc_seconds(reminders[0]["at"]), utc_seconds(prefs.get_string("data")));
  EXPECT_EQ(reminders[0]["frame"], named("gift")[0]["frame"]);
  EXPECT_EQ(prefs.get_int("notifications_gift_id"), reminders[0]["id"]);
  EXPECT_EQ(utc_seconds(reminders[1]["at"]), utc_seconds(prefs.get_string("dataSpin")));
  EXPECT_EQ(prefs.get_int("notifications_spin_id"), reminders[1]["id"]);
  EXPECT_NE(reminders[0]["id"], reminders[1]["id"]);
}

// The continue's advertisement watched to the end resumes the run at the first second of the
// 20-second band the head died in, and the run's end stores what the timer says.
void RewardsRun::check_continue() {
  const auto deaths = named("death");
  ASSERT_EQ(deaths.size(), 2u) << "the run no longer dies where it was found to: search again";
  const int first = deaths[0]["seconds"];
  ASSERT_GE(first, 20) << "the continue is offered past 20 s only";
  EXPECT_EQ(named("continue_offer").size(), 1u);
  const json resumed = first_after("second", ad_frame("continue", "closed"));
  EXPECT_EQ(resumed["seconds"], first / 20 * 20 + 1);
  // The run did not end at the first death: one result, at the end of the continued run.
  const auto saved = named("result_saved");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_GT(saved[0]["frame"].get<int>(), deaths[1]["frame"].get<int>());
  EXPECT_EQ(saved[0]["last"], deaths[1]["seconds"]);
  EXPECT_EQ(saved[0]["best"], std::max(first, deaths[1]["seconds"].get<int>()));
  EXPECT_EQ(named("best").back()["seconds"], saved[0]["best"]);

  auto prefs = store();
  EXPECT_EQ(prefs.get_int("last"), saved[0]["last"]);
  EXPECT_EQ(prefs.get_int("best"), saved[0]["best"]);
}

// Every coin accounted for: the balance on disk is the gift, the two prizes, the coins
// advertisement and what the run paid, each change told once and written in its frame.
void RewardsRun::check_coins() {
  const int prize1 = named("wheel_stop")[0]["prize"];
  const int prize2 = named("wheel_stop")[1]["prize"];
  const int ad_paid = ad_frame("coins", "rewarded");

  // What the run took, each to be paid once in its frame: a full circle what it says, a coin
  // 10 to 18 (an even amount). The run lasts from its scene's load to the continued run's death.
  const int run_from = named("scene_loaded")[3]["frame"];
  const int run_to = named("death")[1]["frame"];
  std::vector<json> unpaid = named("circle");
  for (const auto& p : named("pickup")) {
    if (p["template"] == "Coin")
      unpaid.push_back(p);
  }
  ASSERT_FALSE(unpaid.empty()) << "the run no longer earns anything: search again";

  long long balance = 0;
  long long from_run = 0;
  std::vector<int> rewards;  // every gain outside the run, in order
  for (const auto& c : named("coins")) {
    const int delta = c["delta"];
    const int frame = c["frame"];
    balance += delta;
    EXPECT_EQ(c["balance"], balance) << c;
    EXPECT_GT(delta, 0) << "nothing was bought: " << c;
    bool stored = false;
    for (const auto& p : named("pref_set"))
      stored |= p["frame"] == frame && p["key"] == "coin" && p["value"] == c["balance"];
    EXPECT_TRUE(stored) << c;
    if (frame <= run_from || frame > run_to) {
      rewards.push_back(delta);
      continue;
    }
    const auto paid_for = std::find_if(unpaid.begin(), unpaid.end(), [&](const json& u) {
      if (u["frame"] != frame)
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
    from_run += delta;
  }
  EXPECT_TRUE(unpaid.empty()) << "taken and not paid: " << json(unpaid);
  // The gift, the two prizes and the coins advertisement, once each; the last in the frame its
  // countdown ended.
  EXPECT_EQ(rewards, (std::vector<int>{150, prize1, prize2, 100}));
  EXPECT_EQ(named("coins").back()["frame"], ad_paid);

  const long long expected = 150 + prize1 + prize2 + 100 + from_run;
  EXPECT_EQ(balance, expected);
  EXPECT_EQ(store().get_int("coin"), expected);
}

// The scenario is played once (a few seconds), and each part of what it must show is checked on
// its own.
TEST_F(RewardsRun, TheGiftTheWheelTheContinueAndTheCoinsAdvertisementPayEveryCoinOnce) {
  using Check = void (RewardsRun::*)();
  const std::pair<const char*, Check> parts[] = {
      {"check_scenes", &RewardsRun::check_scenes},
      {"check_advertisements", &RewardsRun::check_advertisements},
      {"check_wheel", &RewardsRun::check_wheel},
      {"check_gift", &RewardsRun::check_gift},
      {"check_free_spin_wait", &RewardsRun::check_free_spin_wait},
      {"check_reminders", &RewardsRun::check_reminders},
      {"check_continue", &RewardsRun::check_continue},
      {"check_coins", &RewardsRun::check_coins},
  };
  for (const auto& [name, check] : parts) {
    SCOPED_TRACE(name);
    (this->*check)();
  }
}

}  // namespace
