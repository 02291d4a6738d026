/*
 * Forwards a button click to the game-services object; without one, nothing happens.
 */
#include "services/ShowAchivments.h"

#include "engine/World.h"
#include "services/PlayGames.h"

namespace po {

void ShowAchivments::OnLeaderBoard() {
  if (auto* games = world().find_first<PlayGames>())
    games->ShowAchievements();
}

}  // namespace po
