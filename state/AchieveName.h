#pragma once

#include <string_view>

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

// The member's name as text: the event log and the game service's screens show it.
constexpr std::string_view name_of(AchieveName name) {
  switch (name) {
    case AchieveName::Tomb:
      return "Tomb";
    case AchieveName::Lantern:
      return "Lantern";
    case AchieveName::Skull:
      return "Skull";
    case AchieveName::Broom:
      return "Broom";
    case AchieveName::Cauldron:
      return "Cauldron";
    case AchieveName::Lollipop:
      return "Lollipop";
    case AchieveName::Sword:
      return "Sword";
    case AchieveName::Bow:
      return "Bow";
    case AchieveName::Staff:
      return "Staff";
    case AchieveName::Apocalypse:
      return "Apocalypse";
    case AchieveName::Bomb:
      return "Bomb";
    case AchieveName::Snowflake:
      return "Snowflake";
    case AchieveName::Star:
      return "Star";
    case AchieveName::Death:
      return "Death";
    case AchieveName::King:
      return "King";
  }
  return "";
}

}  // namespace po
