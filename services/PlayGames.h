#pragma once

#include <map>
#include <string>

#include "engine/Behaviour.h"
#include "state/AchieveName.h"

namespace po {

class GameServices;

// The game's only door to the game service: one object ("PlayService" tag) made in the start
// scene that lives until the app ends. It activates the service and signs the player in when it
// starts; from then on gameplay posts scores and reports achievements through it, and two
// buttons open the service's screens. Every report is fire-and-forget.
//
// While the player is not signed in, scores, unlocks and the screens are skipped; increments
// are still handed over (the service decides). A world without a GameServices makes every call
// do nothing. Each call that reaches the service is written to the event log.
class PlayGames : public engine::Behaviour {
 public:
  // Builds the identifier table from the build settings.
  PlayGames();

  // The single-instance rule: a copy that comes with a later load of the start scene destroys
  // itself, so the service is activated and asked for sign-in once per launch.
  void on_created() override;
  // Activates the service unless it already is, then asks for sign-in; the outcome is only
  // logged ("Logged in successfully" / "Login Failed").
  void on_started() override;

  // The service identifier of an achievement; every member has one.
  const std::string& GetAchievements(AchieveName achieveName) const;
  // Posts a survival time in whole seconds to the best-time leaderboard, if signed in.
  void AddScoreToLeaderboard(int playerScore);
  // Opens the service's leaderboard screen, if signed in.
  void ShowLeaderboard();
  // Opens the service's achievements screen, if signed in.
  void ShowAchievements();
  // Reports `progress` percent (100 unlocks) on an achievement, if signed in.
  void UnlockAchievement(const std::string& achievementID, double progress);
  // Adds `progress` steps to an incremental achievement, signed in or not.
  void ProgressAchievement(const std::string& achievementID, int progress);

  // The activated service, found in the world's services when this starts; null before that
  // and when the app provides none. Being activated once per app life is the service's own
  // state, so any later PlayGames finds it activated and does not activate it again.
  GameServices* platform = nullptr;

 private:
  // Member text of the achievement with this identifier; empty for an unknown one.
  std::string name_for(const std::string& achievementID) const;

  // Set at construction, from the build settings.
  std::string leaderboardID;
  std::map<AchieveName, std::string> _achievements;
};

}  // namespace po
