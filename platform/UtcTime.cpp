#include "platform/UtcTime.h"

#include <array>
#include <ctime>

namespace po {
namespace {

std::string utc_format(std::chrono::system_clock::time_point when, const char* format) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  if (::gmtime_r(&seconds, &parts) == nullptr) {
    return "unknown-time";
  }
  std::array<char, 32> text{};
  size_t length = std::strftime(text.data(), text.size(), format, &parts);
  return std::string(text.data(), length);
}

}  // namespace

std::string utc_file_stamp(std::chrono::system_clock::time_point when) {
  return utc_format(when, "%Y%m%dT%H%M%SZ");
}

std::string utc_iso_time(std::chrono::system_clock::time_point when) {
  // Written digit by digit: the game service dates every post with it, and strftime's
  // locale-aware formatting costs a frame's posts ten times as much. A year of other than four
  // digits (none the clock's nanoseconds reach) goes through strftime, which writes it whole.
  // The whole seconds gmtime_r would be given.
  const std::chrono::sys_seconds seconds{
      std::chrono::seconds(std::chrono::system_clock::to_time_t(when))};
  const auto days = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date{days};
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999)
    return utc_format(when, "%Y-%m-%dT%H:%M:%SZ");
  const std::chrono::hh_mm_ss time{seconds - days};
  std::string text = "0000-00-00T00:00:00Z";
  auto put = [&text](std::size_t at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
      text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  put(0, year, 4);
  put(5, static_cast<int>(static_cast<unsigned>(date.month())), 2);
  put(8, static_cast<int>(static_cast<unsigned>(date.day())), 2);
  put(11, static_cast<int>(time.hours().count()), 2);
  put(14, static_cast<int>(time.minutes().count()), 2);
  put(17, static_cast<int>(time.seconds().count()), 2);
  return text;
}

}  // namespace po
