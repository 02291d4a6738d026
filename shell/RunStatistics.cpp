/*
 * Condenses the run history into chart figures in one pass, then ranks the death counts. Hazard
 * names go through hazard_kind before counting, so a shooter and its projectile share one tally.
 * Runs must come oldest first, since the recent ones are taken from the end.
 */
#include "shell/RunStatistics.h"

#include <algorithm>
#include <map>

namespace po {

std::string hazard_kind(const std::string& hazard_template) {
  if (hazard_template == "Arrow")
    return "Bow";
  if (hazard_template == "Fireball")
    return "Staff";
  return hazard_template;
}

RunStatistics run_statistics(const std::vector<RunRecord>& runs) {
  RunStatistics stats;
  stats.runs = runs.size();
  // The size is tested first because the unsigned subtraction would wrap. With 34 runs this is 4,
  // keeping indices 4 to 33.
  const std::size_t first_recent =
      runs.size() > RunStatistics::kRecentRuns ? runs.size() - RunStatistics::kRecentRuns : 0;
  std::map<std::string, int> deaths;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunRecord& run = runs[i];
    if (i >= first_recent)
      stats.recent.push_back(run.seconds);
    stats.best = std::max(stats.best, run.seconds);
    ++deaths[hazard_kind(run.hazard)];
    // A run of 45 s spent 20 s in the first band, 20 s in the second and 5 s in the third.
    int left = run.seconds;
    for (std::size_t band = 0; band < RunStatistics::kBands && left > 0; ++band) {
      const bool last = band + 1 == RunStatistics::kBands;
      const int here = last ? left : std::min(left, RunStatistics::kBandSeconds);
      stats.band_seconds[band] += here;
      left -= here;
    }
  }
  for (const auto& [kind, count] : deaths) stats.deaths.push_back({kind, count});
  // The map yields kinds in name order, which a stable sort keeps among equal counts.
  std::stable_sort(stats.deaths.begin(), stats.deaths.end(),
                   [](const RunStatistics::Deaths& a, const RunStatistics::Deaths& b) {
                     return a.runs > b.runs;
                   });
  return stats;
}

}  // namespace po
