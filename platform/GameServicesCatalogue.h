#pragma once

#include <string>
#include <vector>

#include "platform/Localisation.h"

namespace po {

// One achievement as the game service knows it: its identifier and what the player reads.
struct AchievementDef {
  std::string id;
  std::string title;
  std::string description;
  // Steps that unlock an incremental achievement; 0 for one unlocked by reported progress.
  int steps = 0;
};

// What the game service holds for this game: these are settings of the service, not of the
// game's code, so the app hands them to the service it builds.
struct GameServicesCatalogue {
  std::string leaderboard_id;
  std::string leaderboard_title = text_key("Best Times");
  // In the order the achievements screen lists them.
  std::vector<AchievementDef> achievements;
};

}  // namespace po
