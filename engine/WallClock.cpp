#include "engine/WallClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

UtcTime clamp_to_clock_range(UtcTime time) {
  return std::clamp(time, kEarliestUtc, kLatestUtc);
}

UtcTime SystemWallClock::now_utc() const {
  return clamp_to_clock_range(
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

ScriptedWallClock::ScriptedWallClock(UtcTime start, std::function<double()> game_seconds)
    : start_(clamp_to_clock_range(start)), game_seconds_(std::move(game_seconds)) {}

void ScriptedWallClock::jump_minutes(double minutes) {
  if (!(minutes > 0))
    return;
  const double room = static_cast<double>((kLatestUtc - start_).count());
  jumped_seconds_ = std::min(jumped_seconds_ + minutes * 60.0, room);
}

UtcTime ScriptedWallClock::now_utc() const {
  const double room = static_cast<double>((kLatestUtc - start_).count());
  // A tiny epsilon keeps 60 frames of 1/60 s from reading as 0.999... s. The sum is held in
  // floating point first, so that no conversion to whole seconds can overflow.
  double seconds = std::floor(game_seconds_() + jumped_seconds_ + 1e-6);
  if (!(seconds >= 0))
    seconds = 0;
  seconds = std::min(seconds, room);
  return start_ + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

}  // namespace engine
