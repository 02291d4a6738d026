/*
 * Turns moments into fixed-width text and back, and keeps them in the preference store as
 * deadlines. Writing runs through add_minutes and format, reading through parse; both sides hold
 * to the same range and length, so what is written here reads back unchanged. The overloads taking
 * a World fetch the store, log and clock from it and hand over to the others. Nothing is cached:
 * is_due and time_left read the stored text again on each call.
 */
#include "state/DateText.h"

#include <algorithm>
#include <cmath>

#include "platform/Platform.h"

namespace po {

namespace {

namespace chr = std::chrono;

// "YYYY-MM-DD hh:mm:ss"
constexpr std::size_t kTextLength = DateText::kZeroDate.size();

// Pads but never cuts: 7 at width 2 gives "07", while a number wider than the field would lengthen
// the text.
void append_padded(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

// Reads `count` decimal digits starting at `at`; false on anything else.
bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

engine::UtcTime DateText::zero_date() {
  return chr::sys_days{chr::year{1} / chr::January / chr::day{1}};
}

engine::UtcTime DateText::last_date() {
  return chr::sys_days{chr::year{9999} / chr::December / chr::day{31}} + chr::hours{23} +
         chr::minutes{59} + chr::seconds{59};
}

std::string DateText::format(engine::UtcTime moment) {
  // Keeps the year within 1 to 9999, so it fills four digits and the text has the exact length
  // parse demands.
  moment = std::clamp(moment, zero_date(), last_date());
  // Floor goes toward the past, so the time of day is never negative even before 1970: one second
  // before the epoch is 1969-12-31 23:59:59.
  const auto day = chr::floor<chr::days>(moment);
  const chr::year_month_day date{day};
  const chr::hh_mm_ss time_of_day{moment - day};

  std::string text;
  text.reserve(kTextLength);
  append_padded(text, static_cast<int>(date.year()), 4);
  text += '-';
  append_padded(text, static_cast<unsigned>(date.month()), 2);
  text += '-';
  append_padded(text, static_cast<unsigned>(date.day()), 2);
  text += ' ';
  append_padded(text, time_of_day.hours().count(), 2);
  text += ':';
  append_padded(text, time_of_day.minutes().count(), 2);
  text += ':';
  append_padded(text, time_of_day.seconds().count(), 2);
  return text;
}

std::optional<engine::UtcTime> DateText::parse(std::string_view text) {
  // Must come first: the separator checks and read_digits index the text without checking bounds
  // themselves.
  if (text.size() != kTextLength)
    return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!read_digits(text, 0, 4, year) || !read_digits(text, 5, 2, month) ||
      !read_digits(text, 8, 2, day) || !read_digits(text, 11, 2, hour) ||
      !read_digits(text, 14, 2, minute) || !read_digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                 chr::day{static_cast<unsigned>(day)}};
  // The calendar check accepts year 0, which lies before the zero date, so the year is tested
  // separately. It does refuse days such as 30 February.
  if (year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return chr::sys_days{date} + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second};
}

engine::UtcTime DateText::add_minutes(engine::UtcTime now, double minutes) {
  if (std::isnan(minutes))
    minutes = 0;
  // A `now` the text cannot hold (from a broken clock) is held at the nearer end first, so
  // that the differences below stay far from the integer limits.
  now = std::clamp(now, zero_date(), last_date());
  // Clamp in floating point first so a huge offset cannot overflow the integer seconds.
  const double earliest = static_cast<double>((zero_date() - now).count());
  const double latest = static_cast<double>((last_date() - now).count());
  // Floor makes 0.51 minutes (30.6 seconds) 30 seconds, and -0.51 minutes -31. An infinite offset
  // ends at the first or last date.
  const double offset = std::clamp(std::floor(minutes * 60.0), earliest, latest);
  return now + chr::seconds{static_cast<chr::seconds::rep>(offset)};
}

void DateText::write(engine::World& world, TagsPrefs key, double minutes) {
  write(prefs(world), key, world.wall_clock().now_utc(), minutes);
}

void DateText::write(PreferenceStore& store, TagsPrefs key, engine::UtcTime now, double minutes) {
  store.set_string(name_of(key), format(add_minutes(now, minutes)));
}

engine::UtcTime DateText::read(engine::World& world, TagsPrefs key) {
  return read(prefs(world), debug_log(world), key);
}

engine::UtcTime DateText::read(PreferenceStore& store, DebugLog& log, TagsPrefs key) {
  const std::string_view name = name_of(key);
  if (!store.has_key(name))
    return zero_date();
  const std::string stored = store.get_string(name);
  if (auto moment = parse(stored))
    return *moment;
  // A damaged date must not lock the gift or the wheel for good: the zero date makes it ready.
  log.write("DateText: " + std::string(name) + " \"" + stored +
            "\" is not a date; read it as the zero date and stored \"" + std::string(kZeroDate) +
            "\"");
  // With the text replaced, the next read parses normally and the log line is not repeated.
  store.set_string(name, kZeroDate);
  return zero_date();
}

bool DateText::is_due(engine::World& world, TagsPrefs key) {
  // The exact second of the deadline already counts as due.
  return world.wall_clock().now_utc() >= read(world, key);
}

std::chrono::seconds DateText::time_left(engine::World& world, TagsPrefs key) {
  // Both operands of the subtraction then lie within the text's range, whatever the clock says.
  const engine::UtcTime now = std::clamp(world.wall_clock().now_utc(), zero_date(), last_date());
  const auto left = read(world, key) - now;
  return std::max(left, chr::seconds{0});
}

std::string DateText::time_left(long long seconds) {
  // A negative count would otherwise leave negative remainders in the minutes and seconds.
  seconds = std::max(seconds, 0LL);
  const auto two_digits = [](long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
  };
  // Hours are not wrapped into days: 85799 gives "23:49:59" and 90000 gives "25:00:00".
  return std::to_string(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
         two_digits(seconds % 60);
}

}  // namespace po
