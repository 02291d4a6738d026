/*
 * Plays batches of headless autopilot runs and condenses them into a balance table, as text or as
 * JSON. One child process is forked per seed; it plays its run in a fresh world, reads the result
 * from that world's event log and sends it to the parent as a small JSON object through a pipe.
 * The parent stores each result by seed index, so the order in which children finish does not
 * matter. The summary then turns the runs into percentiles, hazard counts and the number of runs a
 * player needs for each purchase, and both output forms are made from that summary.
 */
#include "app/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/EventLog.h"
#include "engine/Physics.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/SphereScr.h"
#include "platform/DebugLog.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/PreferenceStore.h"
#include "scenes/Scenes.h"
#include "state/Economic.h"
#include "state/MoneyLvl.h"

namespace po {

namespace {

// The fixed step given to the world; it also converts game seconds to frames, so 3 s after the hit
// are 180 frames.
constexpr double kStep = 1.0 / 60.0;
// After the hit the run's last payments (a bomb pays out over time) may still land.
constexpr double kAfterHitSeconds = 3;
// Turns survival time into the wave figure of the sheet; see summarise.
constexpr int kWaveSeconds = 20;

// The q-quantile (0..1) of sorted `values`, interpolated between neighbours.
double quantile(const std::vector<double>& sorted, double q) {
  // Without this, size() - 1 below would wrap round to a huge unsigned number.
  if (sorted.empty())
    return 0;
  // A fractional index: for five values and q = 0.10 it is 0.4, which gives the first value plus
  // 0.4 of the step to the second.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(at));
  // With a single value, or q = 1, lo is already the last index, and hi must not pass it.
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

nlohmann::ordered_json spread_json(const Spread& s) {
  return {{"p10", s.p10}, {"p25", s.p25}, {"p50", s.p50},
          {"p75", s.p75}, {"p90", s.p90}, {"mean", s.mean}};
}

// The widths match the heading line in balance_text: 30 for the label, 7 for each percentile, 8
// for the mean. A longer label is not cut to 30 but pushes its figures to the right.
std::string spread_row(const char* what, const Spread& s) {
  // Room for the longest label the table gives a row (under 200 bytes) and its figures.
  char row[512];
  std::snprintf(row, sizeof row, "  %-30s %7.1f %7.1f %7.1f %7.1f %7.1f %8.1f\n", what, s.p10,
                s.p25, s.p50, s.p75, s.p90, s.mean);
  return row;
}

}  // namespace

// The result is not taken from the game's objects: the world logs its events into a string stream,
// and once the last frame is done the lines are parsed for coins, seconds and the killer.
BalanceRun play_balance_run(std::uint64_t seed, const AutoPilotDef& pilot_def) {
  // Declared before the world, which uses them to its end.
  engine::Physics physics;
  engine::UiSystem ui;
  AutoPilot pilot(pilot_def);
  MemoryPreferenceStore store;
  MemoryDebugLog log;
  std::stringstream lines;
  engine::EventLog events(lines);
  engine::World world(engine::WorldDef{.step_seconds = kStep, .seed = seed});
  // An empty in-memory store for each run means that no coins or purchases carry over from another
  // one.
  world.services().provide<PreferenceStore>(store);
  world.services().provide<DebugLog>(log);
  world.services().provide(physics);
  world.set_event_log(&events);
  world.add_system(ui);
  world.add_system(physics);
  world.add_system(pilot);
  scenes::register_scenes(world);
  // The start scene makes the objects every run needs, and a fresh store's first values.
  world.load_scene(scenes::kStartScene);
  world.step();
  world.load_scene(scenes::kPlayScene);

  BalanceRun run;
  run.seed = seed;
  // If the play scene has no such object, neither loop below runs and only the events logged so
  // far are read.
  const auto* sphere = world.find_first<SphereScr>();
  // 600 s at 60 steps a second are 36000 frames. Rounded, because a quotient of doubles can land
  // just under the whole number and a plain cast would then lose a frame.
  const auto cap_frames = static_cast<std::int64_t>(std::lround(kBalanceCapSeconds / kStep));
  // Each frame's input starts afresh, as the window's and the script's do.
  const auto step = [&world] {
    world.input().begin_frame();
    world.step();
  };
  for (std::int64_t frame = 0; sphere && !sphere->detect && frame < cap_frames; ++frame) step();
  // The flag is asked again after the loop, so a hit in the very last allowed frame still gets its
  // extra seconds.
  if (sphere && sphere->detect) {
    const auto after = static_cast<int>(std::lround(kAfterHitSeconds / kStep));
    for (int i = 0; i < after; ++i) step();
  }

  int last_second = 0;
  for (std::string line; std::getline(lines, line);) {
    // The false turns exceptions off: a line that is not JSON comes back as a discarded value and
    // is skipped.
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded())
      continue;
    const std::string name = e.value("event", "");
    if (name == "coins") {
      // The changes are added up over the whole log, so payments in the seconds after the hit
      // count too.
      run.coins += e.value("delta", 0);
    } else if (name == "second") {
      last_second = e.value("seconds", 0);
    } else if (name == "death" && run.killer.empty()) {
      // Once this is set the branch is closed, so the first death gives both the killer and the
      // seconds.
      run.killer = e.value("hazard_template", "");
      run.seconds = e.value("seconds", 0);
    }
  }
  // No hazard was named, as in a run stopped at the cap, so the last whole second logged stands as
  // the score.
  if (run.killer.empty())
    run.seconds = last_second;
  // Emptied while the systems and services, which are locals of this function, still exist.
  world.clear();
  return run;
}

std::vector<BalanceRun> play_balance_runs(std::uint64_t first_seed, int count,
                                          const AutoPilotDef& pilot) {
  // One slot per seed, filled by index. A count below zero gives no slots, and the loop further
  // down ends at once.
  std::vector<BalanceRun> runs(static_cast<std::size_t>(std::max(count, 0)));
  // One process per run, as many at a time as the machine has cores. The game's own code shares
  // nothing mutable between worlds, but Box2D keeps a few globals (statistics counters, and the
  // table of contact makers it fills on the first contact) that every world would write from
  // its thread; processes share nothing at all.
  const std::size_t jobs = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                   std::max<std::size_t>(runs.size(), 1));
  struct Child {
    pid_t pid;
    int from;  // the read end of its pipe
    std::size_t index;
  };
  // The children started and not yet read back, at most `jobs` of them; that is at least 1 even
  // where the core count is unknown and reads as 0.
  std::vector<Child> live;
  std::size_t next = 0;
  // Empties the stdio buffers before the first fork, so that no child starts with a copy of
  // unwritten text.
  std::fflush(nullptr);
  // Each round starts children until the limit is reached, then waits for one of them to end and
  // collects it.
  while (next < runs.size() || !live.empty()) {
    while (live.size() < jobs && next < runs.size()) {
      int ends[2];
      if (pipe(ends) != 0)
        throw std::runtime_error("cannot make a pipe for a balance run");
      // The child's copy of `next` is taken before the parent advances it, so both sides mean the
      // same seed.
      const pid_t pid = fork();
      if (pid < 0)
        throw std::runtime_error("cannot start a process for a balance run");
      // The child leaves through _exit, which skips the exit handlers and stdio buffers it
      // inherited from the parent.
      if (pid == 0) {
        close(ends[0]);
        const BalanceRun r = play_balance_run(first_seed + next, pilot);
        // This must stay small enough for the pipe's buffer: the parent reads only after the child
        // has exited, so a longer report would leave the child blocked in write and the parent in
        // waitpid.
        const std::string line =
            nlohmann::json{{"seconds", r.seconds}, {"killer", r.killer}, {"coins", r.coins}}.dump();
        std::size_t written = 0;
        // write may take only part of the text, so the loop goes on from where it stopped. A
        // failure ends the child with status 1, which the parent reports.
        while (written < line.size()) {
          const ssize_t n = write(ends[1], line.data() + written, line.size() - written);
          if (n <= 0)
            _exit(1);
          written += static_cast<std::size_t>(n);
        }
        _exit(0);
      }
      // While the parent held the write end open, its read would never see the end of the data.
      close(ends[1]);
      live.push_back({pid, ends[0], next++});
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    const auto it =
        std::find_if(live.begin(), live.end(), [done](const Child& c) { return c.pid == done; });
    // waitpid(-1) answers for any child of the process and gives -1 when interrupted; neither case
    // is in the list.
    if (it == live.end())
      continue;
    // The child has exited: what it wrote waits whole in its pipe.
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(it->from, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    close(it->from);
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    // A child ended by a signal, a status other than 0 and text that is not whole JSON all count
    // as a failed run, and one failed run fails the batch.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || parsed.is_discarded())
      throw std::runtime_error("the balance run of seed " + std::to_string(first_seed + it->index) +
                               " failed");
    BalanceRun& r = runs[it->index];
    r.seed = first_seed + it->index;
    r.seconds = parsed.value("seconds", 0);
    r.killer = parsed.value("killer", "");
    r.coins = parsed.value("coins", 0);
    // Last, because the lines above still take the index from `it`.
    live.erase(it);
  }
  return runs;
}

// Sorts its own copy, as quantile needs sorted input. The values 10, 20, 30, 40, 50 give p10 14,
// p25 20, p50 30, p75 40, p90 46 and mean 30; no values give zeros throughout.
Spread spread_of(std::vector<double> values) {
  Spread s;
  if (values.empty())
    return s;
  std::sort(values.begin(), values.end());
  s.p10 = quantile(values, 0.10);
  s.p25 = quantile(values, 0.25);
  s.p50 = quantile(values, 0.50);
  s.p75 = quantile(values, 0.75);
  s.p90 = quantile(values, 0.90);
  double sum = 0;
  for (const double v : values) sum += v;
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

// The prices come from the game's own tables, so the sheet follows a price change. The order
// matters: summarise buys the goals in turn.
std::vector<Goal> balance_goals() {
  return {
      {"power_up_level_2", "first power-up level", MoneyLvl::_money.at(2)},
      {"head_tier_1", "a head of tier 1", Economic::price1},
      {"head_tier_2", "a head of tier 2", Economic::price2},
      {"head_tier_3", "a head of tier 3", Economic::price3},
  };
}

BalanceSheet summarise(std::span<const BalanceRun> runs, std::uint64_t first_seed,
                       int reaction_ms) {
  BalanceSheet sheet;
  sheet.runs = static_cast<int>(runs.size());
  sheet.first_seed = first_seed;
  sheet.reaction_ms = reaction_ms;
  std::vector<double> seconds, waves, coins;
  std::map<std::string, int> killers;
  for (const BalanceRun& r : runs) {
    seconds.push_back(r.seconds);
    // Whole-number division: 19 s is wave 1, 20 s is wave 2, 185 s is wave 10.
    waves.push_back(r.seconds / kWaveSeconds + 1);
    coins.push_back(r.coins);
    if (r.killer.empty())
      ++sheet.capped;
    else
      ++killers[r.killer];
  }
  sheet.seconds = spread_of(seconds);
  sheet.wave = spread_of(waves);
  sheet.coins = spread_of(coins);
  for (const auto& [hazard, count] : killers) {
    // The share is of all runs, capped ones included, so the shares add up to less than 1 when a
    // run was capped.
    sheet.killers.push_back(
        {hazard, count, static_cast<double>(count) / static_cast<double>(runs.size())});
  }
  // The map delivers the hazards by name, and a stable sort keeps that order among equal counts.
  std::stable_sort(sheet.killers.begin(), sheet.killers.end(),
                   [](const auto& a, const auto& b) { return a.runs > b.runs; });

  // Each starting seed is one player who buys the goals in turn; `needed[g]` holds, per player,
  // the runs played when goal g was bought.
  const std::vector<Goal> goals = balance_goals();
  const std::size_t n = runs.size();
  std::vector<std::vector<double>> needed(goals.size());
  std::vector<int> missed(goals.size(), 0);
  for (std::size_t start = 0; start < n; ++start) {
    long long held = 0;
    std::size_t played = 0;
    // What is left after a purchase counts towards the next. With runs of 30, 50 and 40 coins and
    // prices 60 and 50, the first player buys after 2 runs, keeps 20, and buys again after 3.
    for (std::size_t g = 0; g < goals.size(); ++g) {
      while (held < goals[g].price && played < n) held += runs[(start + played++) % n].coins;
      if (held >= goals[g].price) {
        held -= goals[g].price;
        needed[g].push_back(static_cast<double>(played));
      } else {
        // A missed goal costs nothing, so a later one that the coins do cover is still bought.
        // With 100 runs a miss enters the spread as 101.
        ++missed[g];
        needed[g].push_back(static_cast<double>(n + 1));
      }
    }
  }
  for (std::size_t g = 0; g < goals.size(); ++g)
    sheet.runs_to.push_back({goals[g], spread_of(needed[g]), missed[g]});
  return sheet;
}

std::string balance_text(const BalanceSheet& sheet) {
  char line[200];
  std::string text;
  std::snprintf(line, sizeof line,
                "Balance sheet: %d autoplayed runs (seeds %llu-%llu), reaction %d ms, each from a "
                "fresh store\n\n",
                sheet.runs, static_cast<unsigned long long>(sheet.first_seed),
                static_cast<unsigned long long>(sheet.first_seed + sheet.runs - 1),
                sheet.reaction_ms);
  text += line;
  std::snprintf(line, sizeof line, "  %-30s %7s %7s %7s %7s %7s %8s\n", "", "p10", "p25", "p50",
                "p75", "p90", "mean");
  text += line;
  text += spread_row("survival (s)", sheet.seconds);
  text += spread_row("wave reached", sheet.wave);
  text += spread_row("coins earned per run", sheet.coins);
  text += "\n  runs to buy, spending as soon as the coins allow (one player per starting seed):\n";
  for (const BalanceSheet::RunsTo& r : sheet.runs_to) {
    // spread_row copies the label into its own buffer, so `line` is free again for the note below.
    std::snprintf(line, sizeof line, "%s (%d)", r.goal.label.c_str(), r.goal.price);
    text += spread_row(line, r.runs);
    if (r.not_reached > 0) {
      std::snprintf(line, sizeof line, "    %d of %d players did not get there in %d runs\n",
                    r.not_reached, sheet.runs, sheet.runs);
      text += line;
    }
  }
  text += "\n  the hazard that ended the run:\n";
  for (const BalanceSheet::Killer& k : sheet.killers) {
    std::snprintf(line, sizeof line, "  %-30s %6.1f %%  (%d runs)\n", k.hazard.c_str(),
                  k.share * 100, k.runs);
    text += line;
  }
  if (sheet.capped > 0) {
    std::snprintf(line, sizeof line,
                  "  %d of %d runs reached the %d s cap and were stopped there\n", sheet.capped,
                  sheet.runs, kBalanceCapSeconds);
    text += line;
  }
  return text;
}

nlohmann::ordered_json balance_json(const BalanceSheet& sheet) {
  nlohmann::ordered_json out;
  out["runs"] = sheet.runs;
  out["first_seed"] = sheet.first_seed;
  out["reaction_ms"] = sheet.reaction_ms;
  out["survival_seconds"] = spread_json(sheet.seconds);
  out["wave"] = spread_json(sheet.wave);
  out["coins_per_run"] = spread_json(sheet.coins);
  // Made an array at once, so that a sheet without killers prints [] and not null.
  out["killers"] = nlohmann::ordered_json::array();
  for (const BalanceSheet::Killer& k : sheet.killers)
    out["killers"].push_back({{"hazard", k.hazard}, {"runs", k.runs}, {"share", k.share}});
  out["capped"] = sheet.capped;
  out["runs_to"] = nlohmann::ordered_json::array();
  for (const BalanceSheet::RunsTo& r : sheet.runs_to) {
    nlohmann::ordered_json row{
        {"goal", r.goal.name}, {"price", r.goal.price}, {"not_reached", r.not_reached}};
    row["runs"] = spread_json(r.runs);
    out["runs_to"].push_back(std::move(row));
  }
  return out;
}

}  // namespace po
