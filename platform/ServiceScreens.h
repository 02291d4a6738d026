#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/World.h"

namespace po {

// The game service's own screens, drawn with the engine's UI as a modal overlay of objects in
// the current scene (so a scene load takes them away): a dark veil over the whole screen that
// takes every press, a card, and a "Close" button. Everything sits under one root object; the
// names below are stable so that input scripts and tests can find the parts.
inline constexpr std::string_view kServiceScreenName = "ServiceScreen";
inline constexpr std::string_view kServiceVeilName = "ServiceVeil";
inline constexpr std::string_view kServiceCloseName = "ServiceClose";
// Above every UI order a scene uses, so nothing of the scene is drawn or pressed over it.
inline constexpr int kServiceScreenOrder = 1000;

struct LeaderboardScreen {
  std::string title;
  std::string player;
  struct Row {
    int rank = 0;
    std::string player;
    std::int64_t score = 0;
    std::string date;   // YYYY-MM-DD
    bool mine = false;  // the signed-in player's best: highlighted
  };
  // At most ten, best first, followed by the player's best when it ranks lower.
  std::vector<Row> rows;
};

struct AchievementsScreen {
  std::string player;
  struct Row {
    std::string title;
    std::string description;
    std::string unlocked_on;  // YYYY-MM-DD; empty while locked
    int steps = 0;
    int target = 0;  // 0: not incremental
  };
  std::vector<Row> rows;
};

// Each builds its screen and returns the root; closing (or the scene going) destroys it all.
engine::Object& show_leaderboard_screen(engine::World& world, const LeaderboardScreen& screen);
engine::Object& show_achievements_screen(engine::World& world, const AchievementsScreen& screen);

// Whether a service screen is open in the world now.
bool service_screen_open(const engine::World& world);

}  // namespace po
