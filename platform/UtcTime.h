#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace po {

// The wall clock in UTC as the platform's files see it; injected so that tests and headless
// runs fix the time.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// 20261222T223000Z: sorts by time and is safe in any file name.
std::string utc_file_stamp(std::chrono::system_clock::time_point when);
// 2026-12-22T22:30:00Z, the form dates are stored and logged in.
std::string utc_iso_time(std::chrono::system_clock::time_point when);

}  // namespace po
