// What the house advertisement promotes, read from the player's collection.
#include "scenes/AdPromotion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/HeadCatalogue.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

TEST(AdPromotion, CountsTheLockedHeadsAndShowsUpToFiveSpreadOverTheCollection) {
  struct Case {
    const char* name;
    std::string statuses;  // the stored head-status list; empty: none stored
    int to_win;
    std::vector<int> shown;  // the heads whose pictures the row shows
  };
  const std::vector<Case> cases = {
      // A new player: every head but the pumpkin, from the first tier's first to the last.
      {"NewPlayer", "", 26, {1, 7, 13, 19, 26}},
      {"TwoLeft", "1;1;1;1;1;0;1;1;1;1;1;1;1;1;1;1;1;1;1;1;0;1;1;1;1;1;1", 2, {5, 20}},
      {"OneLeft", "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;0", 1, {26}},
      {"AllOpen", "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1", 0, {}},
  };
  const std::vector<std::string> sprites = scenes::head_sprites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld game;
    if (!c.statuses.empty())
      game.memory.set_string("head_status", c.statuses);
    const HouseAdPromotion promotion = scenes::house_ad_promotion(game.world);
    EXPECT_EQ(promotion.heads_to_win, c.to_win);
    std::vector<std::string> expected;
    for (int head : c.shown) expected.push_back(sprites[static_cast<std::size_t>(head)]);
    EXPECT_EQ(promotion.locked_head_sprites, expected);
  }
}

}  // namespace
}  // namespace po
