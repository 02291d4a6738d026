#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RunHistory.h"

namespace po {

// What the statistics screen shows of the run history: the figures behind its three charts.
struct RunStatistics {
  // Fewer runs than this make no charts: the screen says so instead.
  static constexpr std::size_t kFewestRuns = 3;
  // The survival chart shows the latest runs only.
  static constexpr std::size_t kRecentRuns = 30;
  // Waves last 20 s; the last band holds every second from 180 s on.
  static constexpr int kBandSeconds = 20;
  static constexpr std::size_t kBands = 10;

  struct Deaths {
    // The hazard kind as its wave names it ("Bow" for its arrows, "Staff" for its fireballs);
    // empty for runs whose hazard is unknown.
    std::string kind;
    int runs = 0;
    friend bool operator==(const Deaths&, const Deaths&) = default;
  };

  // Every run of the history.
  std::size_t runs = 0;
  // Seconds of the latest runs, oldest first, at most kRecentRuns.
  std::vector<int> recent;
  // The best seconds of all runs (not only the recent ones); 0 without runs.
  int best = 0;
  // Deaths by kind, most first (by name among equals).
  std::vector<Deaths> deaths;
  // Seconds survived in each wave band over all runs: band i holds seconds 20·i to 20·i + 20
  // (the last one everything from 180 s on).
  std::array<std::int64_t, kBands> band_seconds{};

  bool enough() const { return runs >= kFewestRuns; }
};

RunStatistics run_statistics(const std::vector<RunRecord>& runs);

// The kind of hazard a template name belongs to: the piece a hazard shoots counts as its
// shooter's.
std::string hazard_kind(const std::string& hazard_template);

}  // namespace po
