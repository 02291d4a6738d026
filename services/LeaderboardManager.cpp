/*
 * Static operations with empty bodies, so calling them has no effect.
 */
#include "services/LeaderboardManager.h"

namespace po {

void LeaderboardManager::AuthenticateToGameCenter() {}

void LeaderboardManager::ReportScore(long, std::string) {}

void LeaderboardManager::ShowLeaderboard() {}

}  // namespace po
