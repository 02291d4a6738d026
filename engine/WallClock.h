#pragma once

#include <chrono>
#include <functional>

namespace engine {

using UtcTime = std::chrono::sys_seconds;

// The moments the game's clocks can read. Every reading converts to the system clock's
// nanoseconds (which end in 2262) and to any date the game stores, so no sum of a start, game
// time and jumps can overflow; a clock that would read outside holds at the nearer end.
inline constexpr UtcTime kEarliestUtc{std::chrono::sys_days{std::chrono::year{1970} / 1 / 1}};
inline constexpr UtcTime kLatestUtc{std::chrono::sys_days{std::chrono::year{2200} / 1 / 1} -
                                    std::chrono::seconds{1}};

// `time` held inside kEarliestUtc..kLatestUtc.
UtcTime clamp_to_clock_range(UtcTime time);

// The wall clock in UTC. Game code asks this, never the system clock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual UtcTime now_utc() const = 0;
};

// The real clock of the machine, held inside the clock range.
class SystemWallClock final : public WallClock {
 public:
  UtcTime now_utc() const override;
};

// A clock that starts at a given moment and moves with game time, plus jumps asked for by a
// script. The same start and the same frames give the same readings on every machine. It never
// reads past kLatestUtc: a start outside the range is held inside it, and game time and jumps
// that would carry it further stop there.
class ScriptedWallClock final : public WallClock {
 public:
  ScriptedWallClock(UtcTime start, std::function<double()> game_seconds);

  UtcTime now_utc() const override;
  // Moves the clock forward; a negative or NaN jump is ignored.
  void jump_minutes(double minutes);

 private:
  UtcTime start_;
  std::function<double()> game_seconds_;
  // Never more than the seconds from start_ to kLatestUtc.
  double jumped_seconds_ = 0;
};

}  // namespace engine
