#pragma once

#include <chrono>
#include <functional>

namespace engine {

using UtcTime = std::chrono::sys_seconds;

// The wall clock in UTC. Game code asks this, never the system clock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual UtcTime now_utc() const = 0;
};

// The real clock of the machine.
class SystemWallClock final : public WallClock {
 public:
  UtcTime now_utc() const override;
};

// A clock that starts at a given moment and moves with game time, plus jumps asked for by a
// script. The same start and the same frames give the same readings on every machine.
class ScriptedWallClock final : public WallClock {
 public:
  ScriptedWallClock(UtcTime start, std::function<double()> game_seconds)
      : start_(start), game_seconds_(std::move(game_seconds)) {}

  UtcTime now_utc() const override;
  void jump_minutes(double minutes) { jumped_seconds_ += minutes * 60.0; }

 private:
  UtcTime start_;
  std::function<double()> game_seconds_;
  double jumped_seconds_ = 0;
};

}  // namespace engine
