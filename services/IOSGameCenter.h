#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace po {

// The leaderboard on iOS's game service. This game ships for desktops, where none of it applies:
// every operation here does nothing.
class IOSGameCenter : public engine::Behaviour {
 public:
  void OnLogin(std::string id);
  void OnShowLeaderboard();
  void OnPostScore(int score);

 private:
  std::string leaderBoardID = "PROVIDE_YOUR_LEADERBOARD_ID_HERE";
};

}  // namespace po
