#pragma once

namespace po {

// The fifteen achievements. The values index the table of game-service identifiers, so they
// are fixed: 0 to 14 in this order.
enum class AchieveName : int {
  Tomb = 0,
  Lantern = 1,
  Skull = 2,
  Broom = 3,
  Cauldron = 4,
  Lollipop = 5,
  Sword = 6,
  Bow = 7,
  Staff = 8,
  Apocalypse = 9,
  Bomb = 10,
  Snowflake = 11,
  Star = 12,
  Death = 13,
  King = 14,
};

inline constexpr int kAchievementCount = 15;

}  // namespace po
