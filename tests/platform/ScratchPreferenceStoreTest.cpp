// The scratch store plays over the player's store without ever writing to it: reads see its
// own writes over the values beneath, and the store beneath is left exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MemoryPreferenceStore.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/ScratchPreferenceStore.h"

namespace po {
namespace {

// A player's store with a value of each type, and a spy on every write that reaches it.
class ScratchOverAPlayersStore : public ::testing::Test {
 protected:
  ScratchOverAPlayersStore() {
    player_.set_int("coin", 420);
    player_.set_float("volume", 0.5f);
    player_.set_string("sound", "on");
  }

  MemoryPreferenceStore player_;
  std::vector<std::string> reached_;
  ObservedPreferenceStore beneath_{
      player_, [this](std::string_view key, const nlohmann::json&) { reached_.emplace_back(key); }};
};

TEST_F(ScratchOverAPlayersStore, ReadsTheValuesBeneathUntilItWritesItsOwnOverThem) {
  ScratchPreferenceStore scratch(beneath_);
  EXPECT_EQ(scratch.get_int("coin"), 420);
  EXPECT_EQ(scratch.get_float("volume"), 0.5f);
  EXPECT_EQ(scratch.get_string("sound"), "on");
  EXPECT_FALSE(scratch.has_key("best"));
  EXPECT_FALSE(scratch.wrote_anything());

  scratch.set_int("coin", 432);
  scratch.set_int("best", 7);
  // A key written here holds the type of that write, whatever it holds beneath.
  scratch.set_int("sound", 1);
  EXPECT_TRUE(scratch.wrote_anything());
  EXPECT_EQ(scratch.get_int("coin"), 432);
  EXPECT_EQ(scratch.get_int("best"), 7);
  EXPECT_TRUE(scratch.has_key("best"));
  EXPECT_EQ(scratch.get_int("sound"), 1);
  EXPECT_EQ(scratch.get_string("sound"), "");
  EXPECT_EQ(scratch.get_float("volume"), 0.5f);

  // Nothing of it reached the player's store, then or when the scratch store went.
  EXPECT_TRUE(reached_.empty());
  EXPECT_EQ(player_.get_int("coin"), 420);
  EXPECT_EQ(player_.get_string("sound"), "on");
  EXPECT_FALSE(player_.has_key("best"));
}

TEST_F(ScratchOverAPlayersStore, ABatchIsItsOwnAndOneLeftWithoutCommitShowsTheValuesBeneath) {
  ScratchPreferenceStore scratch(beneath_);
  bool stored = false;
  {
    PreferenceStore::Batch purchase(scratch);
    scratch.set_int("coin", 20);
    scratch.set_int("bomblvl", 2);
    scratch.when_written([&stored] { stored = true; });
    EXPECT_EQ(scratch.get_int("coin"), 20);
    // Left without commit, as an early return would.
  }
  EXPECT_FALSE(stored);
  EXPECT_EQ(scratch.get_int("coin"), 420);
  EXPECT_FALSE(scratch.has_key("bomblvl"));

  {
    PreferenceStore::Batch purchase(scratch);
    scratch.set_int("coin", 20);
    scratch.set_int("bomblvl", 2);
    scratch.when_written([&stored] { stored = true; });
    EXPECT_TRUE(purchase.commit());
  }
  EXPECT_TRUE(stored);
  EXPECT_EQ(scratch.get_int("coin"), 20);
  EXPECT_EQ(scratch.get_int("bomblvl"), 2);
  EXPECT_TRUE(reached_.empty());
  EXPECT_EQ(player_.get_int("coin"), 420);
}

}  // namespace
}  // namespace po
