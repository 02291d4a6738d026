/*
 * Checks how moments are turned into stored text and back, and how stored dates decide whether
 * something is due. The first tests call the pure functions: format and parse, which must be
 * inverse within the years 1 to 9999, and add_minutes, which must never leave that range. The
 * StoredDate tests go through a game world with a settable clock and also check what gets written
 * and logged. An absent date is only read as due, while an unreadable one is replaced by the zero
 * date.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "state/DateText.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

namespace chr = std::chrono;
using engine::UtcTime;

// Builds a moment in whole seconds from a calendar date and a time of day, without range checks,
// so callers pass valid parts.
constexpr UtcTime at(chr::year_month_day date, int h, int m, int s) {
  return chr::sys_days{date} + chr::hours{h} + chr::minutes{m} + chr::seconds{s};
}

// Time stands still until a test changes the field, which makes the exact second of a deadline
// testable.
struct FixedClock final : engine::WallClock {
  UtcTime now;
  UtcTime now_utc() const override { return now; }
};

TEST(DateText, TextIsTheCalendarDateAndTimeOfDayInUtc) {
  // The one-digit seconds show the padding with zeros, which keeps each field at a fixed width.
  EXPECT_EQ(DateText::format(at(chr::year{2024} / 10 / 31, 21, 5, 9)), "2024-10-31 21:05:09");
  EXPECT_EQ(DateText::format(DateText::zero_date()), DateText::kZeroDate);
  EXPECT_EQ(DateText::kZeroDate, "0001-01-01 00:00:00");
  EXPECT_EQ(DateText::format(DateText::last_date()), "9999-12-31 23:59:59");
}

TEST(DateText, EveryWrittenTextReadsBackAsTheSameMoment) {
  // Both ends of the range, the epoch and the second before it, where the count of seconds turns
  // negative, a leap day, and the first of March in 2100, a year divisible by 4 that has no leap
  // day.
  for (const UtcTime moment :
       {DateText::zero_date(), DateText::last_date(), at(chr::year{1970} / 1 / 1, 0, 0, 0),
        at(chr::year{1969} / 12 / 31, 23, 59, 59), at(chr::year{2024} / 2 / 29, 12, 0, 1),
        at(chr::year{2100} / 3 / 1, 0, 0, 0)}) {
    const std::string text = DateText::format(moment);
    // Stops the test before the next line reads an empty optional.
    ASSERT_TRUE(DateText::parse(text).has_value()) << text;
    EXPECT_EQ(*DateText::parse(text), moment) << text;
  }
}

TEST(DateText, ZeroDateIsEarlierThanAnyRealTime) {
  EXPECT_LT(DateText::zero_date(), at(chr::year{1970} / 1 / 1, 0, 0, 0));
  EXPECT_EQ(DateText::parse(DateText::kZeroDate), DateText::zero_date());
}

TEST(DateText, MomentsOutsideTheTextRangeAreClamped) {
  // One second before the range gives its first moment rather than a year 0, and an hour past its
  // end gives the last second rather than a five-digit year.
  EXPECT_EQ(DateText::format(DateText::zero_date() - chr::seconds{1}), DateText::kZeroDate);
  EXPECT_EQ(DateText::format(DateText::last_date() + chr::hours{1}), "9999-12-31 23:59:59");
}

TEST(DateText, TextsNotOfTheStoredFormAreRejected) {
  // The texts fail in different ways: missing parts, another separator, extra characters at either
  // end, days that the calendar lacks, such as 29 February 2023, times past 23:59:59, the year 0,
  // and a letter among the digits.
  for (const char* text : {"", "garbage", "2024-10-31", "2024-10-31 21:05", "2024-10-31T21:05:09",
                           "2024-10-31 21:05:09Z", " 2024-10-31 21:05:09", "2024/10/31 21:05:09",
                           "2024-13-01 00:00:00", "2023-02-29 00:00:00", "2024-04-31 00:00:00",
                           "2024-10-31 24:00:00", "2024-10-31 23:60:00", "2024-10-31 23:59:60",
                           "0000-01-01 00:00:00", "2024-1a-31 21:05:09", "10/31/2024 9:05:09 PM"}) {
    EXPECT_FALSE(DateText::parse(text).has_value()) << '"' << text << '"';
  }
}

TEST(DateText, AddingMinutesKeepsWholeSecondsAndDropsTheFraction) {
  const UtcTime now = at(chr::year{2024} / 10 / 31, 12, 0, 0);
  EXPECT_EQ(DateText::add_minutes(now, 5), now + chr::minutes{5});
  EXPECT_EQ(DateText::add_minutes(now, 0.5), now + chr::seconds{30});
  // The offset is a hair over half a second, so rounding would give 1 s; cutting off gives 0. In
  // the same way 0.999 minutes is 59.94 s and counts as 59.
  EXPECT_EQ(DateText::add_minutes(now, 1.0 / 120.0 + 1e-9), now + chr::seconds{0});
  EXPECT_EQ(DateText::add_minutes(now, 0.999), now + chr::seconds{59});
  EXPECT_EQ(DateText::add_minutes(now, -1), now - chr::minutes{1});
}

TEST(DateText, HugeOrBrokenOffsetsStayInsideTheRange) {
  const UtcTime now = at(chr::year{2024} / 10 / 31, 12, 0, 0);
  const double inf = std::numeric_limits<double>::infinity();
  // 1e30 minutes is far more than 64-bit seconds can hold, and converting such a double to an
  // integer is undefined, so the limit has to be applied before the conversion.
  EXPECT_EQ(DateText::add_minutes(now, 1e30), DateText::last_date());
  EXPECT_EQ(DateText::add_minutes(now, inf), DateText::last_date());
  EXPECT_EQ(DateText::add_minutes(now, -inf), DateText::zero_date());
  // Not-a-number compares false with everything and would slip past plain limit checks; it counts
  // as no offset.
  EXPECT_EQ(DateText::add_minutes(now, std::nan("")), now);
}

TEST(DateText, ANowAtTheIntegerLimitsIsHeldInsideTheRangeBeforeAnythingIsAdded) {
  // The differences to the range's ends would overflow 64-bit seconds from here.
  const UtcTime far_future{chr::seconds{std::numeric_limits<chr::seconds::rep>::max()}};
  const UtcTime far_past{chr::seconds{std::numeric_limits<chr::seconds::rep>::min()}};
  EXPECT_EQ(DateText::add_minutes(far_future, 0), DateText::last_date());
  // The order shows here: now is first pulled back to the last date and then a minute is taken
  // off, giving 23:58:59. Clamping only the sum would give the last date itself.
  EXPECT_EQ(DateText::add_minutes(far_future, -1), DateText::last_date() - chr::minutes{1});
  EXPECT_EQ(DateText::add_minutes(far_past, 1), DateText::zero_date() + chr::minutes{1});
  EXPECT_EQ(DateText::add_minutes(far_past, -1e30), DateText::zero_date());
}

class StoredDate : public ::testing::Test {
 protected:
  StoredDate() {
    clock.now = at(chr::year{2024} / 10 / 31, 21, 5, 9);
    game.world.set_wall_clock(clock);
  }

  // The world reads this very clock, since later changes to it take effect, so it is declared
  // before the game and outlives it.
  FixedClock clock;
  GameWorld game;
};

TEST_F(StoredDate, FiveMinutesAheadIsLaterThanNowAndSoonerThanSixMinutes) {
  DateText::write(game.world, TagsPrefs::data, 5);
  const UtcTime read = DateText::read(game.world, TagsPrefs::data);
  EXPECT_GT(read, clock.now);
  EXPECT_LT(read, clock.now + chr::minutes{6});
  // The exact text, 21:05:09 plus five minutes, shows that the date is stored in UTC and under the
  // tag's name.
  EXPECT_EQ(game.memory.get_string("data"), "2024-10-31 21:10:09");
}

TEST_F(StoredDate, IsDueFromTheStoredMomentOn) {
  DateText::write(game.world, TagsPrefs::dataSpin, 2);
  EXPECT_FALSE(DateText::is_due(game.world, TagsPrefs::dataSpin));
  EXPECT_EQ(DateText::time_left(game.world, TagsPrefs::dataSpin), chr::minutes{2});

  // 119 of the 120 seconds have passed, so it is not yet due; the next second reaches the stored
  // moment itself, which already counts as due.
  clock.now += chr::seconds{119};
  EXPECT_FALSE(DateText::is_due(game.world, TagsPrefs::dataSpin));
  clock.now += chr::seconds{1};
  EXPECT_TRUE(DateText::is_due(game.world, TagsPrefs::dataSpin));
  clock.now += chr::hours{1};
  // An hour past the date the time left is zero and not negative.
  EXPECT_EQ(DateText::time_left(game.world, TagsPrefs::dataSpin), chr::seconds{0});
}

TEST_F(StoredDate, TimeLeftFromABrokenClockStaysInsideTheRange) {
  game.memory.set_string("dataSpin", "2024-10-31 21:05:09");
  clock.now = UtcTime{chr::seconds{std::numeric_limits<chr::seconds::rep>::min()}};
  // A clock at the lowest value counts as the zero date, so the time left is the whole span from
  // there to the stored date. Subtracting the raw value would overflow.
  EXPECT_EQ(DateText::time_left(game.world, TagsPrefs::dataSpin),
            at(chr::year{2024} / 10 / 31, 21, 5, 9) - DateText::zero_date());
  clock.now = UtcTime{chr::seconds{std::numeric_limits<chr::seconds::rep>::max()}};
  EXPECT_EQ(DateText::time_left(game.world, TagsPrefs::dataSpin), chr::seconds{0});
}

TEST_F(StoredDate, AbsentDateIsDueAndStaysAbsent) {
  EXPECT_TRUE(DateText::is_due(game.world, TagsPrefs::dataSpin));
  // Reading must not create the key or log anything: a date that was never set is a normal state
  // and not damage.
  EXPECT_FALSE(game.memory.has_key("dataSpin"));
  EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(StoredDate, UnreadableDateIsRepairedToTheZeroDateWithALogLine) {
  // The second date is readable and serves as a witness that the repair touches only the broken
  // key.
  game.store.set_string("data", "31.10.2024 21:05");
  game.store.set_string("dataSpin", "2024-10-31 22:00:00");
  game.written_keys.clear();

  EXPECT_TRUE(DateText::is_due(game.world, TagsPrefs::data));

  // The zero date lies before any real time, so a repaired date is due at once and does not block
  // for an unknown while.
  EXPECT_EQ(game.memory.get_string("data"), DateText::kZeroDate);
  EXPECT_EQ(game.written_keys, std::vector<std::string>{"data"});
  EXPECT_EQ(game.memory.get_string("dataSpin"), "2024-10-31 22:00:00");
  ASSERT_EQ(game.log.lines().size(), 1u);
  // The log line quotes the text that was replaced, which is the only trace left of it after the
  // repair.
  EXPECT_NE(game.log.lines()[0].find("\"31.10.2024 21:05\""), std::string::npos)
      << game.log.lines()[0];
}

TEST_F(StoredDate, DateStoredAsANumberIsRepairedToo) {
  // A value of the wrong type under the key is treated like unreadable text: zero date, written
  // back, one log line.
  game.store.set_int("data", 5);
  EXPECT_EQ(DateText::read(game.world, TagsPrefs::data), DateText::zero_date());
  EXPECT_EQ(game.memory.get_string("data"), DateText::kZeroDate);
  EXPECT_EQ(game.log.lines().size(), 1u);
}

}  // namespace
}  // namespace po
