#include "services/GameServiceSettings.h"

#include <array>
#include <cassert>
#include <string>

namespace po {
namespace {

struct Entry {
  std::string_view id;
  int steps;
  std::string_view title;
  // "{}" stands for the steps of an incremental one.
  std::string_view description;
};

// In AchieveName order. The identifiers and step counts come from the build settings.
constexpr std::array<Entry, kAchievementCount> kEntries = {{
    {PO_ACHIEVEMENT_ID_TOMB, 0, "Tombstone Dodger", "Survive 20 seconds in the graveyard"},
    {PO_ACHIEVEMENT_ID_LANTERN, 0, "Lantern Bearer", "Keep your head for 40 seconds"},
    {PO_ACHIEVEMENT_ID_SKULL, 0, "Skull Skipper", "Survive a full minute"},
    {PO_ACHIEVEMENT_ID_BROOM, 0, "Broom Ducker", "Outlast the witches for 80 seconds"},
    {PO_ACHIEVEMENT_ID_CAULDRON, 0, "Out of the Cauldron", "Survive 100 seconds"},
    {PO_ACHIEVEMENT_ID_LOLLIPOP, 0, "Trick, Not Treat", "Survive 2 minutes"},
    {PO_ACHIEVEMENT_ID_SWORD, 0, "Sharper Than Steel", "Survive 140 seconds"},
    {PO_ACHIEVEMENT_ID_BOW, 0, "Arrow Dodger", "Survive 160 seconds"},
    {PO_ACHIEVEMENT_ID_STAFF, 0, "Warlock's Rival", "Survive 3 minutes"},
    {PO_ACHIEVEMENT_ID_APOCALYPSE, 0, "Pumpkin Apocalypse", "Survive 200 seconds"},
    {PO_ACHIEVEMENT_ID_BOMB, PO_STEPS_BOMB, "Powder Keg", "Take {} bombs"},
    {PO_ACHIEVEMENT_ID_SNOWFLAKE, PO_STEPS_SNOWFLAKE, "First Frost", "Catch {} snowflakes"},
    {PO_ACHIEVEMENT_ID_STAR, PO_STEPS_STAR, "Star Gazer", "Collect {} stars"},
    {PO_ACHIEVEMENT_ID_DEATH, PO_STEPS_DEATH, "Pumpkin Pie", "Lose your head {} times"},
    {PO_ACHIEVEMENT_ID_KING, 0, "King of Halloween", "Survive 4 minutes"},
}};

const Entry& entry(AchieveName name) {
  const auto index = static_cast<std::size_t>(name);
  assert(index < kEntries.size() && "not a member of AchieveName");
  return kEntries[index];
}

std::string described(const Entry& e) {
  std::string text(e.description);
  if (auto at = text.find("{}"); at != std::string::npos)
    text.replace(at, 2, std::to_string(e.steps));
  return text;
}

}  // namespace

std::string_view leaderboard_id() {
  return PO_LEADERBOARD_ID;
}

std::string_view achievement_id(AchieveName name) {
  return entry(name).id;
}

int achievement_steps(AchieveName name) {
  return entry(name).steps;
}

GameServicesCatalogue game_services_catalogue() {
  GameServicesCatalogue catalogue;
  catalogue.leaderboard_id = std::string(leaderboard_id());
  for (const Entry& e : kEntries) {
    catalogue.achievements.push_back(
        {std::string(e.id), std::string(e.title), described(e), e.steps});
  }
  return catalogue;
}

}  // namespace po
