#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Random.h"

namespace engine {
namespace {

TEST(RandomTest, NumbersWorkedOutAheadComeOutAsTheyWouldHaveBeenDrawn) {
  // A source used in every way a frame may use it (numbers worked out ahead in some frames, then
  // taken one at a time or many at once) gives the sequence of one that only ever draws them
  // one by one: what is ready, and past it what is worked out then.
  struct Step {
    enum Kind { kAhead, kOne, kMany, kReady } kind;
    std::size_t count;
    std::int64_t turn = 0;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  constexpr std::size_t kMost = Random::kMostAhead;
  std::vector<Step> rounds;  // past the room kept, so that what is ready moves to the front
  for (int i = 0; i < 8; ++i) {
    rounds.push_back({Step::kAhead, kMost, i});
    rounds.push_back({Step::kMany, 1500});
    rounds.push_back({Step::kOne, 3});
  }
  const Case cases[] = {
      {"nothing ahead", {{Step::kMany, 5}, {Step::kOne, 3}, {Step::kReady, 0}}},
      {"taken one at a time, past what is ready",
       {{Step::kAhead, 10, 1}, {Step::kReady, 10}, {Step::kOne, 15}, {Step::kReady, 0}}},
      {"many at once, more than are ready",
       {{Step::kAhead, 7, 1}, {Step::kMany, 20}, {Step::kReady, 0}, {Step::kOne, 2}}},
      {"many at once, fewer than are ready",
       {{Step::kAhead, 30, 1}, {Step::kMany, 20}, {Step::kReady, 10}, {Step::kOne, 12}}},
      {"asked twice in one turn, worked out once",
       {{Step::kAhead, 100, 4}, {Step::kAhead, 100, 4}, {Step::kReady, 100}, {Step::kOne, 101}}},
      {"none worked out in the turn after a burst, then again",
       {{Step::kAhead, 100, 1},
        {Step::kMany, 150},
        {Step::kAhead, 100, 2},
        {Step::kReady, 0},
        {Step::kAhead, 100, 3},
        {Step::kReady, 100},
        {Step::kMany, 60},
        {Step::kAhead, 100, 4},
        {Step::kReady, 140},
        {Step::kOne, 141}}},
      {"at most the most kept",
       {{Step::kAhead, 3 * kMost, 1},
        {Step::kReady, kMost},
        {Step::kAhead, 5, 2},
        {Step::kReady, kMost},
        {Step::kMany, kMost},
        {Step::kOne, 1}}},
      {"many rounds through the room", rounds},
  };
  for (const Case& c : cases) {
    Random ahead(42);
    std::vector<std::uint64_t> taken;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::kAhead:
          ahead.draw_ahead(s.count, s.turn);
          break;
        case Step::kOne:
          for (std::size_t i = 0; i < s.count; ++i) taken.push_back(ahead.next_u64());
          break;
        case Step::kMany: {
          // Read before anything else draws.
          const std::uint64_t* numbers = ahead.next_many(s.count);
          taken.insert(taken.end(), numbers, numbers + s.count);
          break;
        }
        case Step::kReady:
          EXPECT_EQ(ahead.ahead(), s.count) << c.name << ", after " << taken.size() << " numbers";
          break;
      }
    }
    Random plain(42);
    std::size_t first_wrong = 0;
    while (first_wrong < taken.size() && taken[first_wrong] == plain.next_u64()) ++first_wrong;
    EXPECT_EQ(first_wrong, taken.size()) << c.name << ": the first number that differs";
  }
}

TEST(RandomTest, ASeedGivenAgainForgetsTheNumbersWorkedOutAhead) {
  Random source(3);
  source.draw_ahead(50, 1);
  source.reseed(9);
  Random fresh(9);
  EXPECT_EQ(source.ahead(), 0u);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(source.next_u64(), fresh.next_u64()) << i;
}

}  // namespace
}  // namespace engine
