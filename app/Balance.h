#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/AutoPilot.h"

namespace po {

// One headless autoplayed run, from a fresh store and the first wave to the head's death.
struct BalanceRun {
  std::uint64_t seed = 0;
  // Whole seconds survived: the run's score.
  int seconds = 0;
  // The hazard that hit, by its template's name; empty for a run stopped at the cap.
  std::string killer;
  // Coins the run earned (its pickups, bombs and full circles), payments after the hit included.
  int coins = 0;
};

// A run this long is stopped and counted as it stands.
inline constexpr int kBalanceCapSeconds = 600;

// Plays one run of the real play scene in a world of its own, with in-memory services.
BalanceRun play_balance_run(std::uint64_t seed, const AutoPilotDef& pilot);
// Plays the seeds first_seed .. first_seed + count - 1, each in a process of its own, as many at
// once as the machine has cores, and returns the runs in seed order. Throws std::runtime_error
// when a run's process could not start or did not report.
std::vector<BalanceRun> play_balance_runs(std::uint64_t first_seed, int count,
                                          const AutoPilotDef& pilot);

// The spread of a measure over the runs: the 10th, 25th, 50th, 75th and 90th percentiles
// (interpolated between neighbours) and the mean.
struct Spread {
  double p10 = 0, p25 = 0, p50 = 0, p75 = 0, p90 = 0, mean = 0;
};
Spread spread_of(std::vector<double> values);

// What a player needs to buy something: a price, and what it is.
struct Goal {
  std::string name;  // for JSON: power_up_level_2, head_tier_1 ..
  std::string label;
  int price = 0;
};
// The first power-up level of the shop, then the first head of each tier, in that order.
std::vector<Goal> balance_goals();

// The balance table of a set of runs.
struct BalanceSheet {
  struct Killer {
    std::string hazard;
    int runs = 0;
    double share = 0;  // of all runs, 0..1
  };
  struct RunsTo {
    Goal goal;
    // Over one player per starting seed (below); players who never got there count as needing
    // one run more than there are.
    Spread runs;
    int not_reached = 0;
  };

  int runs = 0;
  std::uint64_t first_seed = 0;
  int reaction_ms = 0;
  Spread seconds;
  // The wave the run died in: 1 for the first 20 s, 10 and more past the nine scripted waves.
  Spread wave;
  Spread coins;
  int capped = 0;
  // The most frequent first.
  std::vector<Killer> killers;
  std::vector<RunsTo> runs_to;
};

// A player here plays the runs in seed order from one of them on, wrapping round, keeps the
// coins, and buys each goal in turn as soon as the balance pays it: every starting seed is one
// player. Each run starts from a fresh store, so what was bought never helps a later run.
BalanceSheet summarise(std::span<const BalanceRun> runs, std::uint64_t first_seed, int reaction_ms);
std::string balance_text(const BalanceSheet& sheet);
nlohmann::ordered_json balance_json(const BalanceSheet& sheet);

}  // namespace po
