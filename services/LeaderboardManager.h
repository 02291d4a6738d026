#pragma once

#include <string>

namespace po {

// iOS's game-service calls, kept for the iOS build; off iOS every one of them does nothing.
class LeaderboardManager {
 public:
  static void AuthenticateToGameCenter();
  static void ReportScore(long score, std::string leaderboardID);
  static void ShowLeaderboard();
};

}  // namespace po
