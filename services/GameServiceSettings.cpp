/*
 * Holds one constant table of achievements and answers lookups from it. The single-value functions
 * go through entry(), which turns the enumerator into a row index, while game_services_catalogue()
 * walks the whole table and copies it into owned strings. Row order is therefore the link between
 * AchieveName and the data.
 */
#include "services/GameServiceSettings.h"

#include <array>
#include <cassert>
#include <string>

#include "platform/Localisation.h"

namespace po {
namespace {

// The views own nothing and point at text compiled into the program, so they stay valid
// throughout. A row missing from the table would still compile and leave an empty entry at the
// end.
struct Entry {
  std::string_view id;
  // Zero marks an achievement that is not incremental.
  int steps;
  std::string_view title;
  // "{0}" stands for the steps of an incremental one; the screen that shows it fills it in,
  // after the description is translated.
  std::string_view description;
};

// In AchieveName order. The identifiers and step counts come from the build settings.
constexpr std::array<Entry, kAchievementCount> kEntries = {{
    {PO_ACHIEVEMENT_ID_TOMB, 0, text_key("Tombstone Dodger"),
     text_key("Survive 20 seconds in the graveyard")},
    {PO_ACHIEVEMENT_ID_LANTERN, 0, text_key("Lantern Bearer"),
     text_key("Keep your head for 40 seconds")},
    {PO_ACHIEVEMENT_ID_SKULL, 0, text_key("Skull Skipper"), text_key("Survive a full minute")},
    {PO_ACHIEVEMENT_ID_BROOM, 0, text_key("Broom Ducker"),
     text_key("Outlast the witches for 80 seconds")},
    {PO_ACHIEVEMENT_ID_CAULDRON, 0, text_key("Out of the Cauldron"),
     text_key("Survive 100 seconds")},
    {PO_ACHIEVEMENT_ID_LOLLIPOP, 0, text_key("Trick, Not Treat"), text_key("Survive 2 minutes")},
    {PO_ACHIEVEMENT_ID_SWORD, 0, text_key("Sharper Than Steel"), text_key("Survive 140 seconds")},
    {PO_ACHIEVEMENT_ID_BOW, 0, text_key("Arrow Dodger"), text_key("Survive 160 seconds")},
    {PO_ACHIEVEMENT_ID_STAFF, 0, text_key("Warlock's Rival"), text_key("Survive 3 minutes")},
    {PO_ACHIEVEMENT_ID_APOCALYPSE, 0, text_key("Pumpkin Apocalypse"),
     text_key("Survive 200 seconds")},
    {PO_ACHIEVEMENT_ID_BOMB, PO_STEPS_BOMB, text_key("Powder Keg"), text_key("Take {0} bombs")},
    {PO_ACHIEVEMENT_ID_SNOWFLAKE, PO_STEPS_SNOWFLAKE, text_key("First Frost"),
     text_key("Catch {0} snowflakes")},
    {PO_ACHIEVEMENT_ID_STAR, PO_STEPS_STAR, text_key("Star Gazer"), text_key("Collect {0} stars")},
    {PO_ACHIEVEMENT_ID_DEATH, PO_STEPS_DEATH, text_key("Pumpkin Pie"),
     text_key("Lose your head {0} times")},
    {PO_ACHIEVEMENT_ID_KING, 0, text_key("King of Halloween"), text_key("Survive 4 minutes")},
}};

// The enumerator's value is the row number: value 10 gives the eleventh row, the one for bombs.
// Reordering either side alone would pair names with the wrong identifiers.
const Entry& entry(AchieveName name) {
  const auto index = static_cast<std::size_t>(name);
  // Builds with NDEBUG drop this check, so callers must pass a real member.
  assert(index < kEntries.size() && "not a member of AchieveName");
  return kEntries[index];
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
    // Titles and descriptions are copied untranslated, with "{0}" still in place and the step
    // count beside them.
    catalogue.achievements.push_back(
        {std::string(e.id), std::string(e.title), std::string(e.description), e.steps});
  }
  return catalogue;
}

}  // namespace po
