#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/WallClock.h"
#include "state/TagsPrefs.h"

namespace engine {
class World;
}

namespace po {

class DebugLog;
class PreferenceStore;

// A UTC moment stored as text (the gift's `data`, the wheel's `dataSpin`): the calendar date
// and the time of day to whole seconds, "YYYY-MM-DD hh:mm:ss", always UTC, no zone written.
// The pattern is fixed and independent of any locale, so a text written on one device reads
// back as the same moment everywhere.
//
// The zero date, 0001-01-01 00:00:00, is the earliest moment the text can hold; every real
// time is later, so a stored zero date means "ready now".
class DateText {
 public:
  static constexpr std::string_view kZeroDate = "0001-01-01 00:00:00";

  DateText() = delete;

  static engine::UtcTime zero_date();
  // The latest moment the text can hold: 9999-12-31 23:59:59.
  static engine::UtcTime last_date();

  // The text of a moment; moments outside zero_date()..last_date() are clamped to that range.
  static std::string format(engine::UtcTime moment);
  // The moment a text names, or nothing when it is not exactly of the stored form (wrong
  // length, separators or digits, or no such calendar day or time of day).
  static std::optional<engine::UtcTime> parse(std::string_view text);
  // `now` plus `minutes` (fractions allowed), to whole seconds, a fraction dropped toward the
  // past; clamped to the representable range, as is a `now` outside it. A NaN offset counts
  // as 0.
  static engine::UtcTime add_minutes(engine::UtcTime now, double minutes);
  // A wait's time left as the gift's and the wheel's labels write it: hours (as many as there
  // are), minutes and seconds, "23:49:59", "0:00:05"; a time already past reads "0:00:00".
  static std::string time_left(long long seconds);

  // Stores the wall clock's now plus `minutes` under `key`.
  static void write(engine::World& world, TagsPrefs key, double minutes);
  static void write(PreferenceStore& store, TagsPrefs key, engine::UtcTime now, double minutes);

  // The moment stored under `key`. An absent key reads as the zero date (the moment has
  // passed) and stays absent. A stored text that does not parse also reads as the zero date:
  // it is rewritten as the zero date's text, with a log line that keeps the old text.
  static engine::UtcTime read(engine::World& world, TagsPrefs key);
  static engine::UtcTime read(PreferenceStore& store, DebugLog& log, TagsPrefs key);

  // True when the wall clock's now is at or after the moment under `key`.
  static bool is_due(engine::World& world, TagsPrefs key);
  // Time from the wall clock's now until the moment under `key`; zero once it is due.
  static std::chrono::seconds time_left(engine::World& world, TagsPrefs key);
};

}  // namespace po
