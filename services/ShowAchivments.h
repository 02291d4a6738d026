#pragma once

#include "engine/Behaviour.h"

namespace po {

// The achievements button of the start scene: a click opens the game service's achievements.
class ShowAchivments : public engine::Behaviour {
 public:
  // Bound to the button's click: ShowAchievements() of the first PlayGames found, if any. (It
  // shares its name with the leaderboard button's operation.)
  void OnLeaderBoard();
};

}  // namespace po
