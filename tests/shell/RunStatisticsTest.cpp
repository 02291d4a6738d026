/*
 * Checks the figures computed from a list of finished runs: seconds lived per wave band, the
 * latest run lengths, the best run and the deaths by hazard. Each test builds its records with
 * run_of, passes them oldest first to run_statistics and inspects the returned value, so the tests
 * share no state.
 */
#include "shell/RunStatistics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace po {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Deaths = RunStatistics::Deaths;

// Only the length and the hazard vary between records; the other fields are fixed, so a changed
// result comes from one of those two.
RunRecord run_of(int seconds, std::string hazard = "Tombstone") {
  return {"2026-10-31T20:00:00Z", seconds, 1, std::move(hazard), 0, 0, false};
}

struct BandCase {
  int seconds;
  std::vector<std::int64_t> bands;  // the first bands; the rest are empty
};

TEST(RunStatistics, ARunsSecondsFillTheWaveBandsItLivedThrough) {
  const BandCase cases[] = {
      {0, {}},
      {19, {19}},
      {20, {20}},
      {21, {20, 1}},
      {45, {20, 20, 5}},
      {179, {20, 20, 20, 20, 20, 20, 20, 20, 19}},
      {180, {20, 20, 20, 20, 20, 20, 20, 20, 20}},
      // Everything from 180 s on is the last band's: the random waves have no end.
      {250, {20, 20, 20, 20, 20, 20, 20, 20, 20, 70}},
  };
  for (const BandCase& c : cases) {
    std::vector<std::int64_t> expected = c.bands;
    // The zeros make the comparison cover the whole array, so a second that lands in a band past
    // the run's end fails too.
    expected.resize(RunStatistics::kBands, 0);
    EXPECT_THAT(run_statistics({run_of(c.seconds)}).band_seconds, ElementsAreArray(expected))
        << c.seconds << " s";
  }
  // Over several runs the bands add up, and no second is lost or counted twice.
  const RunStatistics three = run_statistics({run_of(45), run_of(250), run_of(7)});
  // 20 s from each of the two long runs and 7 s from the short one.
  EXPECT_EQ(three.band_seconds[0], 47);
  EXPECT_EQ(std::accumulate(three.band_seconds.begin(), three.band_seconds.end(), 0LL),
            45 + 250 + 7);
}

TEST(RunStatistics, TheSurvivalChartShowsTheLatestThirtyRunsAndTheBestOfAll) {
  // Run i lasts i seconds, so a length also tells its place: of 35 runs the latest thirty are 5 to
  // 34.
  std::vector<RunRecord> runs;
  runs.push_back(run_of(300));  // the best, long before the latest thirty
  for (int i = 1; i <= 34; ++i) runs.push_back(run_of(i));
  const RunStatistics stats = run_statistics(runs);
  EXPECT_EQ(stats.runs, 35u);
  ASSERT_EQ(stats.recent.size(), RunStatistics::kRecentRuns);
  EXPECT_EQ(stats.recent.front(), 5) << "oldest of the latest thirty first";
  EXPECT_EQ(stats.recent.back(), 34);
  EXPECT_EQ(stats.best, 300);
}

TEST(RunStatistics, DeathsCountByKindMostFirstWithShotsCountedAsTheirShooter) {
  const RunStatistics stats = run_statistics(
      {run_of(1, "Arrow"), run_of(2, "Skull"), run_of(3, "Bow"), run_of(4, "Fireball"),
       run_of(5, ""), run_of(6, "Staff"), run_of(7, "Arrow"), run_of(8, "Cauldron")});
  // Two arrows and a bow make 3, a fireball and a staff 2. Equal counts go by name, not by first
  // death: the empty name leads although the skull came earlier.
  EXPECT_THAT(stats.deaths, ElementsAre(Deaths{"Bow", 3}, Deaths{"Staff", 2}, Deaths{"", 1},
                                        Deaths{"Cauldron", 1}, Deaths{"Skull", 1}));
}

TEST(RunStatistics, ChartsNeedThreeRuns) {
  std::vector<RunRecord> runs;
  EXPECT_FALSE(run_statistics(runs).enough());
  // No runs at all must still give a defined best of 0.
  EXPECT_EQ(run_statistics(runs).best, 0);
  runs = {run_of(5), run_of(9)};
  EXPECT_FALSE(run_statistics(runs).enough());
  runs.push_back(run_of(2));
  EXPECT_TRUE(run_statistics(runs).enough());
}

}  // namespace
}  // namespace po
