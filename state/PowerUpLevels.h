#pragma once

#include <algorithm>

#include "state/Economic.h"

namespace po {

// The levels of the three power-ups, as the shop sells them and a run plays them: 1 to
// Economic::maxLevel. Both read a stored level through level_of, so what the shop shows is
// what the next run plays.
namespace PowerUpLevels {

inline constexpr int first = 1;

// The level a stored value stands for: a value outside 1..maxLevel (bad data, or the 0 an
// absent key reads) counts as the nearest valid level. The stored value is never rewritten.
constexpr int level_of(int stored) {
  return std::clamp(stored, first, Economic::maxLevel);
}

// What a level gives in a run: the objects a bomb blasts, and the seconds the star keeps the
// head safe and the snowflake holds new hazards back (a full phase of level / 2 seconds, then
// one thinning second). All three come to level / 2 + 1, so only every other level makes a
// difference.
constexpr int strength(int stored) {
  return level_of(stored) / 2 + 1;
}

}  // namespace PowerUpLevels

}  // namespace po
