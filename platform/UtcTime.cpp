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
  return utc_format(when, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace po
