#pragma once

#include "engine/Behaviour.h"

namespace po {

// The leaderboard button of the start scene: a click opens the game service's leaderboard.
class ShowLeaderBoard : public engine::Behaviour {
 public:
  // Bound to the button's click: ShowLeaderboard() of the first PlayGames found, if any.
  void OnLeaderBoard();
};

}  // namespace po
