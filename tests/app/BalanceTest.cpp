// The balance table's arithmetic on a handful of made-up runs, where every figure can be worked
// out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Balance.h"

namespace po {
namespace {

// Four runs: two killed by the same hazard, one by another, one stopped at the cap.
std::vector<BalanceRun> four_runs() {
  return {{.seed = 1, .seconds = 19, .killer = "Tombstone", .coins = 60},
          {.seed = 2, .seconds = 20, .killer = "Tombstone", .coins = 50},
          {.seed = 3, .seconds = 45, .killer = "Lantern", .coins = 0},
          {.seed = 4, .seconds = 600, .killer = "", .coins = 300}};
}

TEST(Balance, SpreadsInterpolateBetweenNeighbours) {
  const Spread s = spread_of({3, 1, 2, 2});
  EXPECT_DOUBLE_EQ(s.p10, 1.3);
  EXPECT_DOUBLE_EQ(s.p25, 1.75);
  EXPECT_DOUBLE_EQ(s.p50, 2);
  EXPECT_DOUBLE_EQ(s.p75, 2.25);
  EXPECT_DOUBLE_EQ(s.p90, 2.7);
  EXPECT_DOUBLE_EQ(s.mean, 2);
  const Spread one = spread_of({7});
  EXPECT_DOUBLE_EQ(one.p10, 7);
  EXPECT_DOUBLE_EQ(one.p90, 7);
  const Spread none = spread_of({});
  EXPECT_DOUBLE_EQ(none.mean, 0);
}

TEST(Balance, KillersAreSharesOfAllRunsAndTheCapIsCountedApart) {
  const BalanceSheet sheet = summarise(four_runs(), 1, 300);
  ASSERT_EQ(sheet.killers.size(), 2u);
  EXPECT_EQ(sheet.killers[0].hazard, "Tombstone");
  EXPECT_EQ(sheet.killers[0].runs, 2);
  EXPECT_DOUBLE_EQ(sheet.killers[0].share, 0.5);
  EXPECT_EQ(sheet.killers[1].hazard, "Lantern");
  EXPECT_DOUBLE_EQ(sheet.killers[1].share, 0.25);
  EXPECT_EQ(sheet.capped, 1);
  // Waves of 20 s: 19 s is still the first, 20 s the second.
  EXPECT_DOUBLE_EQ(sheet.wave.p10, 1.3);
  EXPECT_DOUBLE_EQ(sheet.seconds.p50, 32.5);
  EXPECT_DOUBLE_EQ(sheet.coins.mean, 102.5);
}

TEST(Balance, APlayerBuysEachGoalInTurnAsSoonAsTheCoinsAllow) {
  // Worked by hand, one player per starting seed, wrapping round the four runs: the first
  // level (100) after 2, 3, 2 and 1 runs; a head of tier 1 (250) next, after 4, 3 (the same
  // run's coins pay both), 3 and 2; tier 2 (500) never within the four runs.
  const BalanceSheet sheet = summarise(four_runs(), 1, 300);
  ASSERT_EQ(sheet.runs_to.size(), 4u);
  EXPECT_EQ(sheet.runs_to[0].goal.price, 100);
  EXPECT_EQ(sheet.runs_to[0].not_reached, 0);
  EXPECT_DOUBLE_EQ(sheet.runs_to[0].runs.mean, 2);
  EXPECT_DOUBLE_EQ(sheet.runs_to[0].runs.p10, 1.3);
  EXPECT_EQ(sheet.runs_to[1].goal.price, 250);
  EXPECT_EQ(sheet.runs_to[1].not_reached, 0);
  EXPECT_DOUBLE_EQ(sheet.runs_to[1].runs.mean, 3);
  EXPECT_DOUBLE_EQ(sheet.runs_to[1].runs.p90, 3.7);
  for (const std::size_t tier : {2u, 3u}) {
    EXPECT_EQ(sheet.runs_to[tier].not_reached, 4);
    // Counted as one run more than there are.
    EXPECT_DOUBLE_EQ(sheet.runs_to[tier].runs.p50, 5);
  }
}

TEST(Balance, TheTableAndItsJsonTellTheSameFigures) {
  const BalanceSheet sheet = summarise(four_runs(), 11, 250);
  const auto json = balance_json(sheet);
  EXPECT_EQ(json["runs"], 4);
  EXPECT_EQ(json["first_seed"], 11);
  EXPECT_EQ(json["reaction_ms"], 250);
  EXPECT_DOUBLE_EQ(json["survival_seconds"]["p50"].get<double>(), 32.5);
  EXPECT_EQ(json["killers"][0]["hazard"], "Tombstone");
  EXPECT_EQ(json["capped"], 1);
  ASSERT_EQ(json["runs_to"].size(), 4u);
  EXPECT_EQ(json["runs_to"][0]["goal"], "power_up_level_2");
  EXPECT_EQ(json["runs_to"][3]["not_reached"], 4);

  const std::string text = balance_text(sheet);
  EXPECT_NE(text.find("4 autoplayed runs (seeds 11-14), reaction 250 ms"), std::string::npos);
  EXPECT_NE(text.find("Tombstone"), std::string::npos);
  EXPECT_NE(text.find("50.0 %"), std::string::npos);
  EXPECT_NE(text.find("4 of 4 players did not get there in 4 runs"), std::string::npos);
  EXPECT_NE(text.find("1 of 4 runs reached the 600 s cap"), std::string::npos);
}

}  // namespace
}  // namespace po
