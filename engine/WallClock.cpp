#include "engine/WallClock.h"

#include <cmath>

namespace engine {

UtcTime SystemWallClock::now_utc() const {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

UtcTime ScriptedWallClock::now_utc() const {
  // A tiny epsilon keeps 60 frames of 1/60 s from reading as 0.999... s.
  const double seconds = std::floor(game_seconds_() + jumped_seconds_ + 1e-6);
  return start_ + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

}  // namespace engine
