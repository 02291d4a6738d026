/*
 * Forwards a button click to the game-services object, looked up at each click.
 */
#include "services/ShowLeaderBoard.h"

#include "engine/World.h"
#include "services/PlayGames.h"

namespace po {

void ShowLeaderBoard::OnLeaderBoard() {
  if (auto* games = world().find_first<PlayGames>())
    games->ShowLeaderboard();
}

}  // namespace po
