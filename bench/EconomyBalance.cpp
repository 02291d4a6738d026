// How quickly a new player can afford things: the game's autopilot (gameplay/AutoPilot)
// plays whole runs of the real play scene, each from a fresh store and the start of the first
// wave, at a human reaction time, and the wallet's `coins` events tell what each run earned.
// It prints, per reaction time, the survival seconds and the coins per run (median and
// quartiles), where the coins came from, and how many runs a player needs to gather 100 coins
// (the first power-up level in the shop), 250 coins (the first head tier) and 350 (both).
//
// A "player" here plays the seeds in a row from one seed on, wrapping round the list, and keeps
// every coin (nothing is bought before the first goal): each starting seed is one player, so the
// runs needed come out as a spread over as many players as there are seeds.
//
//   build/release/bench/bench_economy [RUNS] [FIRST_SEED]     (defaults: 64 runs from seed 1)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/Physics.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/AutoPilot.h"
#include "gameplay/SphereScr.h"
#include "scenes/Scenes.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
// A run this long is stopped and counted as it stands (the autopilot rarely gets near it).
constexpr double kCapSeconds = 600;
// After the hit the run's last payments (a bomb's chain is paid out over time) may still land.
constexpr double kAfterHitSeconds = 3;
// The shop's first level, the first head tier, and both.
constexpr int kGoals[] = {100, 250, 350};
// Reaction times, in seconds.
constexpr double kReactions[] = {0.25, 0.3};

struct Run {
  double survived = 0;   // seconds until the hit (or the cap)
  int coins = 0;         // the sum of the run's `coins` deltas
  int pickup_coins = 0;  // of which paid on the frame the head took a pickup or a bomb paid out
  int circle_coins = 0;  // of which paid by full circles of the trail
  int pickups = 0;       // pickups taken
  int coins_taken = 0;   // of which coins
  bool capped = false;
};

Run play(std::uint64_t seed, double reaction) {
  engine::Physics physics;
  engine::UiSystem ui;
  po::AutoPilot pilot(po::AutoPilotDef{.reaction_seconds = reaction});
  po::GameWorld game(engine::WorldDef{.step_seconds = kStep, .seed = seed});
  engine::World& world = game.world;
  std::stringstream lines;
  engine::EventLog events(lines);
  world.set_event_log(&events);
  world.add_system(ui);
  world.add_system(physics);
  world.add_system(pilot);
  world.services().provide(physics);
  po::scenes::register_scenes(world);
  world.load_scene(po::scenes::kStartScene);
  world.step();
  world.load_scene(po::scenes::kPlayScene);

  Run run;
  const auto* sphere = world.find_first<po::SphereScr>();
  if (!sphere) {
    std::fprintf(stderr, "the play scene lacks its head\n");
    std::exit(1);
  }
  const auto cap_frames = static_cast<int>(std::lround(kCapSeconds / kStep));
  int frame = 0;
  while (frame < cap_frames && !sphere->detect) {
    // Each frame's input starts afresh, as the window's and the script's do.
    world.input().begin_frame();
    world.step();
    ++frame;
  }
  run.survived = frame * kStep;
  run.capped = !sphere->detect;
  game.run(static_cast<int>(std::lround(kAfterHitSeconds / kStep)));

  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    const std::string name = e["event"];
    if (name == "coins") {
      run.coins += e["delta"].get<int>();
    } else if (name == "circle") {
      run.circle_coins += e["coins"].get<int>();
    } else if (name == "pickup") {
      ++run.pickups;
      run.coins_taken += e["template"] == "Coin";
    }
  }
  run.pickup_coins = run.coins - run.circle_coins;
  // The wallet's events and the store must tell the same story, or the figures mean nothing.
  if (game.memory.get_int(po::name_of(po::TagsPrefs::coin)) != run.coins) {
    std::fprintf(stderr, "seed %llu: the store holds %d coins, the events add up to %d\n",
                 static_cast<unsigned long long>(seed),
                 game.memory.get_int(po::name_of(po::TagsPrefs::coin)), run.coins);
    std::exit(1);
  }
  return run;
}

// The q-quantile (0..1) of `values`, interpolated between neighbours.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  if (values.empty())
    return 0;
  const double at = q * static_cast<double>(values.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(lo + 1, values.size() - 1);
  return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

template <class F>
std::vector<double> column(const std::vector<Run>& runs, F field) {
  std::vector<double> out;
  for (const Run& r : runs) out.push_back(field(r));
  return out;
}

void print_spread(const char* what, const std::vector<double>& v) {
  std::printf("  %-28s median %7.1f   quartiles %7.1f %7.1f   min %7.1f   max %7.1f\n", what,
              quantile(v, 0.5), quantile(v, 0.25), quantile(v, 0.75), quantile(v, 0),
              quantile(v, 1));
}

// Runs each player needs to hold `goal` coins; a player who never gets there within a pass
// over all the seeds counts as needing more than that.
std::vector<double> runs_to(const std::vector<Run>& runs, int goal, int& never) {
  std::vector<double> out;
  never = 0;
  const std::size_t n = runs.size();
  for (std::size_t start = 0; start < n; ++start) {
    long long held = 0;
    std::size_t played = 0;
    while (played < n && held < goal) held += runs[(start + played++) % n].coins;
    if (held < goal) {
      ++never;
      played = n + 1;
    }
    out.push_back(static_cast<double>(played));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 64;
  const std::uint64_t first_seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (count <= 0) {
    std::fprintf(stderr, "usage: %s [RUNS] [FIRST_SEED]\n", argv[0]);
    return 2;
  }
  for (const double reaction : kReactions) {
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) runs.push_back(play(first_seed + i, reaction));

    std::printf("reaction %d ms, %d runs (seeds %llu-%llu), each from a fresh store\n",
                static_cast<int>(std::lround(reaction * 1000)), count,
                static_cast<unsigned long long>(first_seed),
                static_cast<unsigned long long>(first_seed + count - 1));
    print_spread("survival (s)", column(runs, [](const Run& r) { return r.survived; }));
    print_spread("coins per run", column(runs, [](const Run& r) { return r.coins; }));
    print_spread("  from pickups", column(runs, [](const Run& r) { return r.pickup_coins; }));
    print_spread("  from full circles", column(runs, [](const Run& r) { return r.circle_coins; }));
    print_spread("pickups taken", column(runs, [](const Run& r) { return r.pickups; }));
    print_spread("  of which coins", column(runs, [](const Run& r) { return r.coins_taken; }));
    const auto capped =
        std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.capped; });
    if (capped > 0)
      std::printf("  %ld runs reached the %.0f s cap\n", static_cast<long>(capped), kCapSeconds);
    for (const int goal : kGoals) {
      int never = 0;
      const auto needed = runs_to(runs, goal, never);
      char what[40];
      std::snprintf(what, sizeof what, "runs to %d coins", goal);
      print_spread(what, needed);
      if (never > 0)
        std::printf("  %d of %d players did not get there in %d runs\n", never, count, count);
    }
    std::printf("\n");
  }
  return 0;
}
