/*
 * Checks that AdsVieu acts once, when it starts: it gives an absent "adsView" counter the value 1,
 * leaves a stored one as it is, logs the value and deactivates its own object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/AdsVieu.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

TEST(AdsVieu, OnAnEmptyStoreCountsOneHidesItselfAndLogsTheCount) {
  GameWorld game;
  engine::Object& object = game.world.create_object("ads view");
  object.add<AdsVieu>();
  game.world.step();

  EXPECT_EQ(game.memory.get_int("adsView"), 1);
  EXPECT_FALSE(object.active_self());
  EXPECT_EQ(game.log.lines(), std::vector<std::string>{"1"});
}

TEST(AdsVieu, KeepsAStoredCounter) {
  GameWorld game;
  game.store.set_int("adsView", 12);
  // Drops the record of the seeding above, so the emptiness check below speaks of AdsVieu's writes
  // alone.
  game.written_keys.clear();
  engine::Object& object = game.world.create_object("ads view");
  object.add<AdsVieu>();
  game.world.step();
  game.world.step();

  EXPECT_EQ(game.memory.get_int("adsView"), 12);
  EXPECT_TRUE(game.written_keys.empty());
  EXPECT_FALSE(object.active_self());
  EXPECT_EQ(game.log.lines(), std::vector<std::string>{"12"}) << "acts once, when it starts";
}

}  // namespace
}  // namespace po
