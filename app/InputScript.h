#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ParseResult.h"
#include "engine/WallClock.h"

namespace po {

// An input script drives a run without a player: one command per line, each on a frame counted
// from 0, in non-decreasing frame order.
//
//   FRAME key NAME                 key down on FRAME, up on FRAME+1; NAME from engine/KeyNames
//                                  (a shift and a tab on one frame make Shift+Tab)
//   FRAME press NAME               pointer down on the centre of the active UI object named NAME
//                                  (the rest of the line, so names may hold spaces), up on FRAME+1
//   FRAME tap X Y                  pointer down at X Y (logical pixels), up on FRAME+1
//   FRAME drag X0 Y0 X1 Y1 N       pointer down at X0 Y0 on FRAME; on FRAME+k (k = 1..N) it moves
//                                  to X0 Y0 + (X1 Y1 - X0 Y0) * k / N, so it reaches X1 Y1 on
//                                  FRAME+N; up there on FRAME+N+1 (N >= 1)
//   FRAME clock MINUTES            the wall clock jumps forward by MINUTES (decimal, >= 0)
//   FRAME quit                     the game quits
//
// Header lines come before the first command and carry no frame: `seed N` and
// `now YYYY-MM-DDTHH:MM:SSZ`; the command line's --seed and --now win over them. `#` starts a
// comment anywhere on a line; blank lines are ignored; words are separated by spaces or tabs.
//
// There is one pointer and one of each key: a gesture (press, tap, drag) may start on the frame
// the previous one lets go, not before; the same holds for pressing a key again.

// The largest frame number a script may name (about six months at 60 frames a second); it keeps
// every derived frame (a drag's last one) inside an int.
inline constexpr int kMaxScriptFrame = 1'000'000'000;

// The most a script may hold, and the longest line (bytes, without the newline). A script is
// written by hand or by the recorder; anything near these is a wrong file (a device, a
// picture), and reading stops as soon as either is passed.
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxScriptLineBytes = 4096;

// The largest clock jump a script may ask for, in one line or all lines together: the whole
// span of the clock's range (about 230 years).
inline constexpr double kMaxClockJumpMinutes =
    static_cast<double>(std::chrono::duration_cast<std::chrono::minutes>(
                            engine::kLatestUtc + std::chrono::seconds{1} - engine::kEarliestUtc)
                            .count());

struct ScriptCommand {
  enum class Kind { kKey, kPress, kTap, kDrag, kClock, kQuit };

  int frame = 0;
  // Line in the script file, from 1, for errors found only while the game runs.
  int line = 0;
  Kind kind = Kind::kQuit;
  // kKey: a name of engine::kKeyNames. kPress: the UI object's name.
  std::string name;
  // kTap: the point. kDrag: where the pointer goes down.
  float x = 0;
  float y = 0;
  // kDrag: where the pointer ends, and over how many frames it moves there (>= 1).
  float end_x = 0;
  float end_y = 0;
  int drag_frames = 0;
  // kClock: how far the wall clock jumps.
  double minutes = 0;

  // The frame on which the key or pointer goes up again; `frame` for clock and quit, which hold
  // nothing.
  int release_frame() const;

  friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

struct InputScript {
  std::optional<std::uint64_t> seed;
  std::optional<std::chrono::sys_seconds> now;
  std::vector<ScriptCommand> commands;
  // The name errors are reported under.
  std::string file;
};

// Errors read `FILE:LINE: what is wrong`, for example `run.txt:7: frame 12 comes after frame 30`.
// A script past kMaxScriptBytes, or with a line past kMaxScriptLineBytes, is refused on the line
// where it goes past.
ParseResult<InputScript> parse_input_script(std::string_view text, std::string_view file_name);

// Reads and parses a script file, never reading much beyond the limits above (a device such as
// /dev/zero is refused after a few kilobytes); an unreadable one gives
// `FILE: cannot read: <reason>`.
ParseResult<InputScript> load_input_script(const std::filesystem::path& path);

// A script's clock jumps, made on a run whose wall clock starts at `start` and whose frames last
// `step_seconds`, must keep the clock inside its range: the first jump that would carry it past
// engine::kLatestUtc is refused as `FILE:LINE: ...`.
std::optional<ParseError> check_clock_range(const InputScript& script, engine::UtcTime start,
                                            double step_seconds);

// Notation shared by scripts and the command line.

// `text` in double quotes for an error message, with control characters (a newline, a NUL)
// written as \xNN so that the message stays one readable line.
std::string quoted(std::string_view text);
// A time inside the clock's range (engine::kEarliestUtc..kLatestUtc).
bool in_clock_range(std::chrono::sys_seconds time);
// What an out-of-range time is told: "from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z".
std::string clock_range_text();

// Digits only (no sign, no spaces), fitting 64 bits.
std::optional<std::uint64_t> parse_whole_number(std::string_view text);
// Strictly `YYYY-MM-DDTHH:MM:SSZ`, a real calendar date and time of day (no leap second).
std::optional<std::chrono::sys_seconds> parse_utc_time(std::string_view text);
// The same notation back; `time` must fall in the years 0000 to 9999.
std::string format_utc_time(std::chrono::sys_seconds time);

}  // namespace po
