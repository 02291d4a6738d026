/*
 * Passes scores, achievements and screen requests to the game service. The constructor fills the
 * identifiers, then the start step finds the service, activates it if needed and asks for sign-in.
 * Later calls check the pointer and, except for increments, the sign-in state at the moment of the
 * call, so nothing is queued for a later sign-in.
 */
#include "services/PlayGames.h"

#include <cassert>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/GameServices.h"
#include "platform/Platform.h"
#include "services/GameServiceSettings.h"
#include "state/TagsEnum.h"

namespace po {

PlayGames::PlayGames() : leaderboardID(leaderboard_id()) {
  // Walks the enum by number, so its members must run from 0 to kAchievementCount - 1 without
  // gaps; otherwise GetAchievements would miss one.
  for (int i = 0; i < kAchievementCount; ++i) {
    const auto name = static_cast<AchieveName>(i);
    _achievements.emplace(name, std::string(achievement_id(name)));
  }
}

void PlayGames::on_created() {
  assert(object().tag() == name_of(TagsEnum::PlayService) &&
         "the game-services object must carry the PlayService tag");
  world().keep_single_instance(object());
}

void PlayGames::on_started() {
  platform = world().services().find<GameServices>();
  if (!platform)
    return;
  // The service keeps this state, not the component. The configuration and the debug switch are
  // given before activation.
  if (!platform->is_activated()) {
    platform->initialise(GameServices::ClientConfiguration{});
    platform->set_debug_log(true);
    platform->activate();
  }
  // The world outlives the surviving object that asks, and the callback may come at once.
  engine::World& w = world();
  // Captures the world and not this component, so a late answer does not depend on the component
  // still existing.
  platform->authenticate([&w](bool success) {
    debug_log(w).write(success ? "Logged in successfully" : "Login Failed");
  });
}

const std::string& PlayGames::GetAchievements(AchieveName achieveName) const {
  auto it = _achievements.find(achieveName);
  assert(it != _achievements.end() && "every AchieveName member has an identifier");
  return it->second;
}

void PlayGames::AddScoreToLeaderboard(int playerScore) {
  if (!platform || !platform->is_authenticated())
    return;
  // The event is written before the service answers, so it records the attempt and not its
  // success; the empty callback drops the result.
  if (world().events_enabled())
    world().emit("leaderboard", {{"score", playerScore}});
  platform->report_score(static_cast<std::int64_t>(playerScore), leaderboardID, [](bool) {});
}

void PlayGames::ShowLeaderboard() {
  if (!platform || !platform->is_authenticated())
    return;
  platform->show_leaderboard_ui(world());
}

void PlayGames::ShowAchievements() {
  if (!platform || !platform->is_authenticated())
    return;
  platform->show_achievements_ui(world());
}

void PlayGames::UnlockAchievement(const std::string& achievementID, double progress) {
  if (!platform || !platform->is_authenticated())
    return;
  if (world().events_enabled())
    world().emit(
        "achievement_unlock",
        {{"name", name_for(achievementID)}, {"id", achievementID}, {"progress", progress}});
  platform->report_progress(achievementID, progress, [](bool) {});
}

void PlayGames::ProgressAchievement(const std::string& achievementID, int progress) {
  // Tests only for a service, not for sign-in, unlike UnlockAchievement.
  if (!platform)
    return;
  // A bomb reports once per frame of its chain: the event's text only when it is logged.
  if (world().events_enabled())
    world().emit("achievement_increment",
                 {{"name", name_for(achievementID)}, {"id", achievementID}, {"steps", progress}});
  platform->increment(achievementID, progress, [](bool) {});
}

std::string PlayGames::name_for(const std::string& achievementID) const {
  // The table is keyed by name, so finding an identifier means a walk through it; the first match
  // in enum order wins.
  for (const auto& [name, id] : _achievements) {
    if (id == achievementID)
      return std::string(name_of(name));
  }
  return {};
}

}  // namespace po
