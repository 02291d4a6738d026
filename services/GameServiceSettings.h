#pragma once

#include <string_view>

#include "platform/GameServicesCatalogue.h"
#include "state/AchieveName.h"

namespace po {

// The game's entries at the game service, as this build was configured (cmake/BuildSettings.cmake):
// the best-time leaderboard and the fifteen achievements, with what the player reads of them.

// The service identifier of the best-time leaderboard.
std::string_view leaderboard_id();
// The service identifier of an achievement.
std::string_view achievement_id(AchieveName name);
// Steps that unlock an incremental achievement (Bomb, Snowflake, Star, Death); 0 for the others,
// which unlock at 100 percent.
int achievement_steps(AchieveName name);

// Everything above plus titles and descriptions, in AchieveName order: the configuration a
// local game service is built with.
GameServicesCatalogue game_services_catalogue();

}  // namespace po
