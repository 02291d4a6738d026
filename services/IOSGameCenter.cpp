/*
 * Three empty bodies: arguments are dropped and no state changes.
 */
#include "services/IOSGameCenter.h"

namespace po {

void IOSGameCenter::OnLogin(std::string) {}

void IOSGameCenter::OnShowLeaderboard() {}

void IOSGameCenter::OnPostScore(int) {}

}  // namespace po
