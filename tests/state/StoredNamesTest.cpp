/*
 * Pins the texts, enum values and prices that the rest of the game looks up by name or by number.
 * The name tests turn each index into an enum member and compare its text with a list in the
 * expected order, so a renamed, moved or inserted member fails at its index. The achievement test
 * fixes chosen positions and the end of the range, and the price tests fix the table's keys and
 * its rise. Nothing here needs a world or a store.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "state/AchieveName.h"
#include "state/Economic.h"
#include "state/MoneyLvl.h"
#include "state/TagsEnum.h"
#include "state/TagsPrefs.h"

namespace po {
namespace {

// The key texts are the player's data on disk: a changed letter loses a saved game.
TEST(StoredNames, PreferenceKeysAreTheMemberNamesInOrder) {
  const std::vector<std::string_view> expected = {"vibr",
                                                  "sound",
                                                  "data",
                                                  "starlvl",
                                                  "snowlvl",
                                                  "bomblvl",
                                                  "head_status",
                                                  "chHead",
                                                  "last",
                                                  "best",
                                                  "coin",
                                                  "head",
                                                  "datacof",
                                                  "notifications_gift_id",
                                                  "notifications_spin_id",
                                                  "dataSpin",
                                                  "firstStart",
                                                  "adsView",
                                                  "reSpinOwed"};
  // Guards the list itself: the loop runs only as far as the list does, so a shortened list would
  // quietly check fewer members.
  ASSERT_EQ(expected.size(), 19u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(name_of(static_cast<TagsPrefs>(i)), expected[i]) << "member " << i;
  }
}

TEST(StoredNames, ObjectTagsAreTheMemberNamesInOrder) {
  const std::vector<std::string_view> expected = {
      "block",       "Adds",         "kuski",         "bomb",        "star",      "snow", "coin",
      "PlayService", "Localization", "Notifications", "ButtonSound", "MenuMusic", "line"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(name_of(static_cast<TagsEnum>(i)), expected[i]) << "member " << i;
  }
}

TEST(StoredNames, AchievementValuesIndexTheServiceTableFromZero) {
  EXPECT_EQ(static_cast<int>(AchieveName::Tomb), 0);
  EXPECT_EQ(static_cast<int>(AchieveName::Apocalypse), 9);
  EXPECT_EQ(static_cast<int>(AchieveName::Death), 13);
  // Ties the count to the last member, so an achievement added after King fails here until the two
  // agree again.
  EXPECT_EQ(static_cast<int>(AchieveName::King), kAchievementCount - 1);
}

TEST(UpgradePrices, TableHasPricesForEveryLevelAndZeroPastTheMaximum) {
  EXPECT_EQ(MoneyLvl::_money.size(), 21u);
  EXPECT_EQ(MoneyLvl::_money.at(1), 50);
  EXPECT_EQ(MoneyLvl::_money.at(2), 100);
  EXPECT_EQ(MoneyLvl::_money.at(Economic::maxLevel), 4000);
  // The table has one key beyond the top level, 20 + 1 = 21, and its price is 0.
  EXPECT_EQ(MoneyLvl::_money.at(Economic::maxLevel + 1), 0);
  // Looked up with find because at would throw for an absent key.
  EXPECT_EQ(MoneyLvl::_money.find(0), MoneyLvl::_money.end());
  EXPECT_EQ(MoneyLvl::_money.find(22), MoneyLvl::_money.end());
}

TEST(UpgradePrices, PricesNeverFallFromOneLevelToTheNext) {
  int previous = 0;
  for (int key = 1; key <= Economic::maxLevel; ++key) {
    // Stricter than the test's name: two equal prices in a row fail too. Starting from 0 also
    // makes the first price positive, and the loop ends at 20 because the 0 under key 21 would
    // break the rise.
    EXPECT_GT(MoneyLvl::_money.at(key), previous) << "key " << key;
    previous = MoneyLvl::_money.at(key);
  }
}

}  // namespace
}  // namespace po
