/*
 * Checks the list that records which heads are open, kept under one key as 0 or 1 entries
 * separated by semicolons. Tests store a list through the fixture, call GetPrefs or SetPrefs, and
 * compare the whole text afterwards, so a change to a neighbouring entry is noticed. A damaged
 * list is repaired by the first call that touches it, written back once and logged once. The
 * helpers split and list_with build the expected values without using the code under test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "state/HeadPrefs.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr std::string_view kKey = name_of(TagsPrefs::head_status);

// Keeps empty pieces: "1;" gives "1" and an empty one, so a trailing separator shows up in the
// count. An empty text gives one empty piece.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    const auto at = text.find(';', from);
    // For the last piece the position is npos and the length comes out huge; substr cuts it at the
    // end of the text.
    pieces.push_back(text.substr(from, at - from));
    if (at == std::string::npos)
      return pieces;
    from = at + 1;
  }
}

// A list with head 0 and the heads in `open` open, every other head locked.
std::string list_with(std::vector<int> open) {
  // The separator goes before each entry but the first, so none trails. For example,
  // list_with({3}) begins with 1;0;0;1;0 and is locked from there on.
  std::string text;
  for (int i = 0; i < HeadPrefs::kHeadCount; ++i) {
    bool is_open = i == 0;
    for (int o : open) is_open = is_open || o == i;
    if (i > 0)
      text += ';';
    text += is_open ? '1' : '0';
  }
  return text;
}

class HeadPrefsTest : public ::testing::Test {
 protected:
  void store_list(std::string_view text) {
    game.store.set_string(kKey, text);
    // Drops the write just made, so the list of written keys holds only what the tested call
    // writes.
    game.written_keys.clear();
  }
  std::string stored() const { return game.memory.get_string(kKey); }

  GameWorld game;
};

TEST_F(HeadPrefsTest, FirstListOpensHeadZeroOnly) {
  store_list(HeadPrefs::kFirstValue);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 0), 1);
  for (int i = 1; i < HeadPrefs::kHeadCount; ++i) {
    EXPECT_EQ(HeadPrefs::GetPrefs(game.world, i), 0) << "head " << i;
  }
  EXPECT_TRUE(game.written_keys.empty()) << "reading a sound list must not write it";
  EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(HeadPrefsTest, OpeningTheLastHeadKeepsTheListShape) {
  store_list(HeadPrefs::kFirstValue);
  HeadPrefs::SetPrefs(game.world, 26, 1);

  const std::string text = stored();
  // Head 26 is the last of 27, the place where a rewrite could most easily add a separator or lose
  // an entry.
  EXPECT_EQ(text, list_with({26}));
  EXPECT_TRUE(text.ends_with(";1"));
  EXPECT_FALSE(text.ends_with(";"));
  EXPECT_EQ(split(text).size(), 27u);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 26), 1);
}

TEST_F(HeadPrefsTest, SettingAHeadChangesThatHeadOnly) {
  store_list(list_with({9, 18}));
  // Locks 9 and opens 5, while 18 is never touched and must come through both rewrites.
  HeadPrefs::SetPrefs(game.world, 9, 0);
  HeadPrefs::SetPrefs(game.world, 5, 1);
  EXPECT_EQ(stored(), list_with({5, 18}));
  EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(HeadPrefsTest, HeadZeroCanBeLockedLikeAnyOther) {
  store_list(HeadPrefs::kFirstValue);
  HeadPrefs::SetPrefs(game.world, 0, 0);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 0), 0);
  // A list with head 0 locked is valid. If the read took it for damage, a log line would appear
  // here.
  EXPECT_TRUE(game.log.lines().empty());
}

// A damaged list keeps every entry that still reads as a status at its place.
struct RepairCase {
  // Also becomes the test's name, so it has to stay unique among the cases even after its
  // punctuation is replaced.
  const char* what;
  std::string stored;
  std::string repaired;
};

class HeadListRepair : public HeadPrefsTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(HeadListRepair, KeepsReadableEntriesAndRewritesOnlyThatKey) {
  const RepairCase& c = GetParam();
  // Set before store_list, which clears the written keys; otherwise this write would be counted as
  // one made by the repair.
  game.store.set_int(name_of(TagsPrefs::coin), 123);
  store_list(c.stored);

  // Head 3 is read because most cases place their odd entry there. The answer must already come
  // from the repaired list.
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 3), split(c.repaired)[3] == "1" ? 1 : 0);

  EXPECT_EQ(stored(), c.repaired);
  EXPECT_EQ(game.written_keys, std::vector<std::string>{std::string(kKey)});
  EXPECT_EQ(game.memory.get_int(name_of(TagsPrefs::coin)), 123);
  ASSERT_EQ(game.log.lines().size(), 1u);
  // The log line holds the text both before and after the repair.
  EXPECT_NE(game.log.lines()[0].find("\"" + c.stored + "\""), std::string::npos)
      << "the log keeps the damaged text: " << game.log.lines()[0];
  EXPECT_NE(game.log.lines()[0].find(c.repaired), std::string::npos);

  // Once repaired, the list reads without another repair.
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 0), split(c.repaired)[0] == "1" ? 1 : 0);
  EXPECT_EQ(game.log.lines().size(), 1u);
}

// In the cases that end in substr(7), seven characters hold the first four entries with their
// three separators, so the damaged start is joined to the intact rest of a good list. An
// unreadable entry falls back to its value in the first list, open for head 0 and locked for the
// others, while a readable 0 at head 0 is kept.
INSTANTIATE_TEST_SUITE_P(
    DamagedLists, HeadListRepair,
    ::testing::Values(
        RepairCase{"empty text gives the first list", "", std::string(HeadPrefs::kFirstValue)},
        RepairCase{"short list is padded with locked heads", "1;0;0;1", list_with({3})},
        RepairCase{"extra entries are dropped", list_with({3}) + ";1;1", list_with({3})},
        RepairCase{"trailing separator", list_with({3}) + ";", list_with({3})},
        RepairCase{"unreadable entry is locked", "1;0;0;x" + list_with({}).substr(7),
                   list_with({})},
        RepairCase{"unknown code is locked", "1;0;0;2" + list_with({}).substr(7), list_with({})},
        RepairCase{"spaces make an entry unreadable", "1;0;0; 1" + list_with({}).substr(7),
                   list_with({})},
        RepairCase{"unreadable head 0 stays open", "?;0;0;1" + list_with({}).substr(7),
                   list_with({3})},
        RepairCase{"locked head 0 stays locked", "0;0;0;1;0", "0" + list_with({3}).substr(1)},
        RepairCase{"leading zeros are read", "1;0;0;01" + list_with({}).substr(7), list_with({3})}),
    [](const ::testing::TestParamInfo<RepairCase>& param_info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
      // because isalnum is undefined for negative char values.
      for (char ch : std::string(param_info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(HeadPrefsTest, SettingOnADamagedListRepairsItFirst) {
  store_list("1;1");
  HeadPrefs::SetPrefs(game.world, 26, 1);
  // The repair pads "1;1" to full length with heads 0 and 1 open, and only then is 26 opened, so
  // neither the old entry nor the new one is lost.
  EXPECT_EQ(stored(), list_with({1, 26}));
  EXPECT_EQ(game.log.lines().size(), 1u);
}

TEST_F(HeadPrefsTest, HeadOutsideTheCollectionIsACallersMistake) {
  store_list(HeadPrefs::kFirstValue);
  // In a debug build each call must die with this message, in a child process. With NDEBUG defined
  // the statement simply runs here, so the read must give 0.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 27), 0), "outside");
  EXPECT_DEBUG_DEATH(HeadPrefs::GetPrefs(game.world, -1), "outside");
  EXPECT_DEBUG_DEATH(HeadPrefs::SetPrefs(game.world, 27, 1), "outside");
  EXPECT_DEBUG_DEATH(HeadPrefs::SetPrefs(game.world, 1, 2), "0 or 1");
  // This matters most where the calls do not die: the bad head and the bad status must then have
  // changed nothing.
  EXPECT_EQ(stored(), HeadPrefs::kFirstValue);
}

}  // namespace
}  // namespace po
