#include "platform/UtcTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace po {
namespace {

using std::chrono::system_clock;

system_clock::time_point at(std::chrono::sys_days day, std::chrono::nanoseconds since_midnight) {
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(day.time_since_epoch() + since_midnight));
}

// The stored form of a date: every field zero-padded, a fraction of a second cut (never
// rounded), the day and the year turning over at midnight, a leap day kept.
TEST(UtcTime, IsoTimeIsTheStoredForm) {
  using namespace std::chrono;
  struct Case {
    system_clock::time_point when;
    const char* iso;
    const char* stamp;
  };
  const Case cases[] = {
      {system_clock::time_point{}, "1970-01-01T00:00:00Z", "19700101T000000Z"},
      {at(2026y / 12 / 22, 22h + 30min), "2026-12-22T22:30:00Z", "20261222T223000Z"},
      {at(2024y / 2 / 29, 23h + 59min + 59s + 999ms), "2024-02-29T23:59:59Z", "20240229T235959Z"},
      {at(2025y / 1 / 1, 0s), "2025-01-01T00:00:00Z", "20250101T000000Z"},
      {at(2000y / 3 / 1, 7h + 5min + 9s), "2000-03-01T07:05:09Z", "20000301T070509Z"},
      // Before 1970 the count is negative.
      {at(1969y / 12 / 31, 23h + 59min + 59s), "1969-12-31T23:59:59Z", "19691231T235959Z"},
      {at(1900y / 1 / 1, 1s), "1900-01-01T00:00:01Z", "19000101T000001Z"},
      // Near the far end of what the clock holds.
      {at(2262y / 4 / 11, 23h + 47min + 16s), "2262-04-11T23:47:16Z", "22620411T234716Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utc_iso_time(c.when), c.iso) << c.stamp;
    EXPECT_EQ(utc_file_stamp(c.when), c.stamp) << c.iso;
  }
}

}  // namespace
}  // namespace po
