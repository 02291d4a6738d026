/*
 * Checks a scripted clock that adds game time and manual jumps to a start time and keeps every
 * reading between kEarliestUtc and kLatestUtc. The clock asks a callback for the game seconds, so
 * a test moves time by changing the value the callback returns.
 */
#include "engine/WallClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace chr = std::chrono;
using engine::kEarliestUtc;
using engine::kLatestUtc;
using engine::ScriptedWallClock;
using engine::UtcTime;

constexpr UtcTime kHalloween{chr::sys_days{chr::year{2026} / 10 / 31} + chr::hours{20}};
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WallClock, TheRangeFitsTheSystemClocksNanoseconds) {
  // Every reading is handed to the stores as a system_clock time point.
  EXPECT_LT(kLatestUtc, chr::floor<chr::seconds>(chr::system_clock::time_point::max()));
  EXPECT_GT(kEarliestUtc, chr::ceil<chr::seconds>(chr::system_clock::time_point::min()));
}

TEST(ScriptedWallClock, MovesWithGameTimeAndJumps) {
  double game_seconds = 0;
  ScriptedWallClock clock(kHalloween, [&] { return game_seconds; });
  EXPECT_EQ(clock.now_utc(), kHalloween);
  // 60 frames of 1/60 s read as a whole second despite the rounding of their sum.
  for (int i = 0; i < 60; ++i) game_seconds += 1.0 / 60.0;
  EXPECT_EQ(clock.now_utc(), kHalloween + chr::seconds{1});
  clock.jump_minutes(90);
  EXPECT_EQ(clock.now_utc(), kHalloween + chr::seconds{1} + chr::minutes{90});
}

// NaN and backward jumps add nothing, while anything too large stops at the range's end. In the
// combined case the start is 120 s before the end: 90 s of game time or a 1.5 minute jump alone
// stays inside, but together they make 180 s and are held at kLatestUtc.
TEST(ScriptedWallClock, NeverReadsOutsideTheRangeWhateverItIsFed) {
  struct Case {
    const char* what;
    UtcTime start;
    double game_seconds;
    double jump_minutes;
    UtcTime expected;
  };
  const Case cases[] = {
      {"a start past the range", UtcTime{chr::seconds{std::numeric_limits<std::int64_t>::max()}}, 0,
       0, kLatestUtc},
      {"a start before the range", UtcTime{chr::seconds{std::numeric_limits<std::int64_t>::min()}},
       0, 0, kEarliestUtc},
      {"a jump of 1e20 minutes", kHalloween, 0, 1e20, kLatestUtc},
      {"an infinite jump", kHalloween, 0, kInf, kLatestUtc},
      {"a NaN jump", kHalloween, 0, std::nan(""), kHalloween},
      {"a backward jump", kHalloween, 0, -60, kHalloween},
      {"endless game time", kHalloween, 1e300, 0, kLatestUtc},
      {"game time and a jump that only together pass the end", kLatestUtc - chr::minutes{2}, 90,
       1.5, kLatestUtc},
      {"NaN game time", kHalloween, std::nan(""), 0, kHalloween},
  };
  for (const Case& c : cases) {
    ScriptedWallClock clock(c.start, [&] { return c.game_seconds; });
    clock.jump_minutes(c.jump_minutes);
    EXPECT_EQ(clock.now_utc(), c.expected) << c.what;
  }
}

// Two jumps of 1e308 already add up to more than a double can hold, so the total must not turn
// into something that reads as anything but the end.
TEST(ScriptedWallClock, JumpsThatReachTheEndStayThereAndLaterOnesAddNothing) {
  ScriptedWallClock clock(kHalloween, [] { return 0.0; });
  for (int i = 0; i < 4; ++i) clock.jump_minutes(1e308);
  EXPECT_EQ(clock.now_utc(), kLatestUtc);
}

}  // namespace
