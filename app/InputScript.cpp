/*
 * Reads input scripts, the text form of timed key, pointer, clock and quit commands, and turns
 * them into an InputScript or one error that names the file and line. load_input_script reads a
 * file within the size limits and hands its text to parse_input_script, which cuts it into lines
 * and feeds them in order to a ScriptParser. The parser keeps state between lines, because header
 * placement, frame order, clock totals and overlapping presses depend on what came earlier.
 * check_clock_range is a separate step for once the start time is known. The remaining functions
 * convert and check numbers, UTC times and quoted text.
 */
#include "app/InputScript.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

#include "engine/KeyNames.h"

namespace po {

namespace {

// Carriage return counts as a space, so a script with CRLF line ends parses like one with LF. The
// newline is absent because lines are already split on it.
constexpr std::string_view kSpaces = " \t\r\v\f";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The result is a view into `text`, not a copy; blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(kSpaces);
  return text.substr(first, last - first + 1);
}

// The words are non-empty views into `line`. read_command relies on that when it works out where a
// word sits within its line.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(kSpaces, pos)) != std::string_view::npos) {
    // For the last word find_first_of returns npos, which min turns into the end of the line.
    const std::size_t end = std::min(line.find_first_of(kSpaces, pos), line.size());
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Scripts are written by hand as well as by the recorder, so numbers are plain decimals only:
// `12`, `12.5`, `-3.25`. No exponents, no `inf`, no leading `+` or `.`: each of those is more
// likely a typo than a wish.
bool is_plain_decimal(std::string_view text, bool allow_negative) {
  if (allow_negative && !text.empty() && text.front() == '-') {
    text.remove_prefix(1);
  }
  // Without a point the fraction counts as "0", so `12` passes. `12.` and `.5` fail because one
  // part is empty, and `1.2.3` fails because its fraction `2.3` still holds a point.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  const auto all_digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), is_digit);
  };
  return all_digits(whole) && all_digits(fraction);
}

// The shape is checked first because from_chars by itself also takes forms such as `inf` and `.5`.
// A number too large for the type passes the shape check and is refused through `error`.
template <typename Number>
std::optional<Number> parse_decimal(std::string_view text, bool allow_negative) {
  if (!is_plain_decimal(text, allow_negative)) {
    return std::nullopt;
  }
  Number value{};
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// A minute count for a message, to whole minutes.
std::string whole(double minutes) {
  return std::to_string(static_cast<long long>(minutes));
}

// Gives the word a script uses for the command, so that an overlap message speaks of the earlier
// line as it was written.
const char* kind_word(ScriptCommand::Kind kind) {
  switch (kind) {
    case ScriptCommand::Kind::kKey:
      return "key";
    case ScriptCommand::Kind::kPress:
      return "press";
    case ScriptCommand::Kind::kTap:
      return "tap";
    case ScriptCommand::Kind::kDrag:
      return "drag";
    case ScriptCommand::Kind::kClock:
      return "clock";
    case ScriptCommand::Kind::kQuit:
      return "quit";
  }
  return "?";
}

// Reads a script line by line, keeping what the order and overlap rules need.
class ScriptParser {
 public:
  // The name is kept in the script itself, so check_clock_range can still point at a file and line
  // after parsing is over.
  explicit ScriptParser(std::string_view file_name) { script_.file = std::string(file_name); }

  // An error message (without the `FILE:LINE: ` part) or nothing.
  std::optional<std::string> read_line(int line_number, std::string_view text) {
    // A `#` starts a comment wherever it stands, so the name given to `press` cannot contain one.
    const std::size_t comment = text.find('#');
    if (comment != std::string_view::npos) {
      text = text.substr(0, comment);
    }
    const std::vector<std::string_view> words = split_words(text);
    if (words.empty()) {
      return std::nullopt;
    }
    if (words[0] == "seed" || words[0] == "now") {
      return read_header(line_number, words);
    }
    return read_command(line_number, text, words);
  }

  // Moves the script out, so it is called once, after the last line has been read.
  InputScript take() { return std::move(script_); }

 private:
  // Where the pointer or a key was last put down, and when it lets go.
  struct Hold {
    // 0 means nothing has been put down yet; real line numbers start at 1.
    int line = 0;
    ScriptCommand::Kind kind = ScriptCommand::Kind::kTap;
    int release_frame = 0;
  };

  std::optional<std::string> read_header(int line_number,
                                         const std::vector<std::string_view>& words) {
    const std::string_view key = words[0];
    // Headers are refused once a command has been stored, so the seed and start time are settled
    // before the first frame number appears.
    if (!script_.commands.empty()) {
      return std::string(key) + " must come before the first command (line " +
             std::to_string(script_.commands.front().line) + ")";
    }
    // One duplicate check serves both headers: the reference picks the slot of the header being
    // read, and a non-zero slot means it was seen before.
    int& first_line = key == "seed" ? seed_line_ : now_line_;
    if (first_line != 0) {
      return std::string(key) + " is given twice (first on line " + std::to_string(first_line) +
             ")";
    }
    if (words.size() != 2) {
      return key == "seed" ? std::string("expected \"seed N\"")
                           : std::string("expected \"now YYYY-MM-DDTHH:MM:SSZ\"");
    }
    if (key == "seed") {
      script_.seed = parse_whole_number(words[1]);
      if (!script_.seed) {
        return "seed needs a whole number from 0 to 18446744073709551615, got " + quoted(words[1]);
      }
    } else {
      script_.now = parse_utc_time(words[1]);
      if (!script_.now) {
        return "now needs a UTC time like 2026-10-31T20:00:00Z, got " + quoted(words[1]);
      }
      if (!in_clock_range(*script_.now)) {
        return "now must be " + clock_range_text() + ", got " + quoted(words[1]);
      }
    }
    // Noted only after the value has passed its checks.
    first_line = line_number;
    return std::nullopt;
  }

  std::optional<std::string> read_command(int line_number, std::string_view text,
                                          const std::vector<std::string_view>& words) {
    ScriptCommand command;
    command.line = line_number;
    // Testing for digits first separates a mistyped word from a number that is too big. Past this
    // point parse_whole_number can fail only by overflow, which is why the next message speaks of
    // size alone.
    if (!std::all_of(words[0].begin(), words[0].end(), is_digit)) {
      return "expected a frame number, \"seed\" or \"now\", got " + quoted(words[0]);
    }
    const std::optional<std::uint64_t> frame = parse_whole_number(words[0]);
    if (!frame || *frame > static_cast<std::uint64_t>(kMaxScriptFrame)) {
      return "frame " + std::string(words[0]) + " is too large (at most " +
             std::to_string(kMaxScriptFrame) + ")";
    }
    command.frame = static_cast<int>(*frame);
    // Equal frames are allowed, and commands on the same frame keep their order in the file. The
    // sorted order also lets check_overlap compare a command with just the latest hold.
    if (!script_.commands.empty() && command.frame < script_.commands.back().frame) {
      return "frame " + std::to_string(command.frame) + " comes after frame " +
             std::to_string(script_.commands.back().frame);
    }
    if (words.size() < 2) {
      return "frame " + std::to_string(command.frame) + " has no command";
    }

    const std::string_view verb = words[1];
    const std::size_t argument_count = words.size() - 2;
    const auto argument = [&](std::size_t i) { return words[2 + i]; };
    const auto usage = [](std::string_view form) {
      return "expected \"FRAME " + std::string(form) + "\"";
    };
    // Writes the parsed value to `out` and returns nothing on success, or returns the message and
    // leaves `out` as it was. Coordinates may be negative.
    const auto coordinate = [&](std::size_t i, std::string_view what,
                                float& out) -> std::optional<std::string> {
      const std::optional<float> value = parse_decimal<float>(argument(i), true);
      if (!value) {
        return std::string(verb) + " " + std::string(what) + " must be a number, got " +
               quoted(argument(i));
      }
      out = *value;
      return std::nullopt;
    };

    if (verb == "key") {
      command.kind = ScriptCommand::Kind::kKey;
      if (argument_count != 1) {
        return usage("key NAME");
      }
      // The key name is checked while parsing, so a misspelt key is reported with its line.
      if (!engine::key_named(argument(0))) {
        return "unknown key " + quoted(argument(0)) + "; keys are " + engine::key_name_list();
      }
      command.name = std::string(argument(0));
    } else if (verb == "press") {
      command.kind = ScriptCommand::Kind::kPress;
      // The object's name is the rest of the line, inner spaces kept as written.
      const std::size_t after_verb =
          static_cast<std::size_t>(verb.data() - text.data()) + verb.size();
      // The name is cut from the line rather than joined from words: `5 press Big  Button` gives
      // `Big  Button` with both spaces. The offset is a pointer difference, so `words` must have
      // been split from this same `text`.
      command.name = std::string(trimmed(text.substr(after_verb)));
      if (command.name.empty()) {
        return usage("press NAME");
      }
    } else if (verb == "tap") {
      command.kind = ScriptCommand::Kind::kTap;
      if (argument_count != 2) {
        return usage("tap X Y");
      }
      // The list is evaluated from left to right before the loop starts, so with two bad
      // coordinates the message is about X.
      for (const auto& error : {coordinate(0, "X", command.x), coordinate(1, "Y", command.y)}) {
        if (error) {
          return error;
        }
      }
    } else if (verb == "drag") {
      command.kind = ScriptCommand::Kind::kDrag;
      if (argument_count != 5) {
        return usage("drag X0 Y0 X1 Y1 N");
      }
      for (const auto& error :
           {coordinate(0, "X0", command.x), coordinate(1, "Y0", command.y),
            coordinate(2, "X1", command.end_x), coordinate(3, "Y1", command.end_y)}) {
        if (error) {
          return error;
        }
      }
      // At least one frame is required. The upper bound also makes the cast to int below lossless.
      const std::optional<std::uint64_t> frames = parse_whole_number(argument(4));
      if (!frames || *frames < 1 || *frames > static_cast<std::uint64_t>(kMaxScriptFrame)) {
        return "drag N must be a whole number of frames from 1 to " +
               std::to_string(kMaxScriptFrame) + ", got " + quoted(argument(4));
      }
      command.drag_frames = static_cast<int>(*frames);
    } else if (verb == "clock") {
      command.kind = ScriptCommand::Kind::kClock;
      if (argument_count != 1) {
        return usage("clock MINUTES");
      }
      const std::optional<double> minutes = parse_decimal<double>(argument(0), false);
      if (!minutes) {
        return "clock MINUTES must be a number of minutes, at least 0, got " + quoted(argument(0));
      }
      // Compares with what is left of the allowance: after jumps of 30 and 15 minutes, the next
      // may be at most the limit minus 45. A jump that uses up the allowance exactly is accepted.
      if (*minutes > kMaxClockJumpMinutes - jumped_minutes_) {
        return "clock jumps may add up to at most " + whole(kMaxClockJumpMinutes) +
               " minutes (the clock's whole range), got " + quoted(argument(0)) +
               (jumped_minutes_ > 0 ? " after " + whole(jumped_minutes_) : std::string());
      }
      command.minutes = *minutes;
      jumped_minutes_ += *minutes;
    } else if (verb == "quit") {
      command.kind = ScriptCommand::Kind::kQuit;
      if (argument_count != 0) {
        return usage("quit");
      }
    } else {
      return "unknown command " + quoted(verb) +
             "; commands are key, press, tap, drag, clock, quit";
    }

    // Runs last because it needs the finished command: the release frame of a drag depends on
    // `drag_frames`, and a key's hold is looked up by name.
    if (std::optional<std::string> error = check_overlap(command)) {
      return error;
    }
    script_.commands.push_back(std::move(command));
    return std::nullopt;
  }

  // The replay has one pointer and one of each key, so nothing may go down while it is still
  // down from an earlier line; going down on the frame it lets go is fine (up comes first).
  std::optional<std::string> check_overlap(const ScriptCommand& command) {
    Hold* hold = nullptr;
    std::string what;
    switch (command.kind) {
      case ScriptCommand::Kind::kKey:
        hold = &key_holds_[command.name];
        what = "key " + command.name;
        break;
      case ScriptCommand::Kind::kPress:
      case ScriptCommand::Kind::kTap:
      case ScriptCommand::Kind::kDrag:
        hold = &pointer_hold_;
        what = "the pointer";
        break;
      case ScriptCommand::Kind::kClock:
      case ScriptCommand::Kind::kQuit:
        return std::nullopt;
    }
    // A `drag` on frame 10 over 5 frames lets go on frame 16, so a `tap` on frame 15 is refused
    // and one on frame 16 is accepted. When the command is accepted its own hold replaces the old
    // one.
    if (hold->line != 0 && command.frame < hold->release_frame) {
      return what + " is still down from the " + kind_word(hold->kind) + " on line " +
             std::to_string(hold->line) + "; it goes up on frame " +
             std::to_string(hold->release_frame);
    }
    *hold = Hold{command.line, command.kind, command.release_frame()};
    return std::nullopt;
  }

  InputScript script_;
  // Lines of the header lines seen so far, 0 for none.
  int seed_line_ = 0;
  int now_line_ = 0;
  // Shared by press, tap and drag, since they all use the one pointer.
  Hold pointer_hold_;
  // The clock jumps so far, together.
  double jumped_minutes_ = 0;
  // One hold for each key name used so far. Keys are tracked separately, so different keys may be
  // down at the same time.
  std::map<std::string, Hold, std::less<>> key_holds_;
};

}  // namespace

// The first frame on which the key or pointer may go down again. A key, press or tap on frame 10
// gives 11; a drag from frame 10 over 5 frames gives 16. Clock and quit hold nothing down, so they
// return their own frame.
int ScriptCommand::release_frame() const {
  switch (kind) {
    case Kind::kKey:
    case Kind::kPress:
    case Kind::kTap:
      return frame + 1;
    case Kind::kDrag:
      return frame + drag_frames + 1;
    case Kind::kClock:
    case Kind::kQuit:
      return frame;
  }
  return frame;
}

// Stops at the first error. Lines are counted from 1, blank and comment lines included, so the
// number matches what an editor shows. A newline at the very end of the text does not start
// another line.
ParseResult<InputScript> parse_input_script(std::string_view text, std::string_view file_name) {
  ScriptParser parser(file_name);
  int line_number = 0;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    ++line_number;
    const std::size_t end = std::min(text.find('\n', line_start), text.size());
    const std::string_view line = text.substr(line_start, end - line_start);
    const auto refuse = [&](const std::string& error) {
      return ParseError{std::string(file_name) + ":" + std::to_string(line_number) + ": " + error};
    };
    // Where the line ends, its newline included.
    const std::size_t next = end < text.size() ? end + 1 : end;
    // Checked before the line is parsed, so a line cut off by the loader's size limit is reported
    // as too long a script and not as a malformed command.
    if (next > kMaxScriptBytes) {
      return refuse("the script goes on past " + std::to_string(kMaxScriptBytes) +
                    " bytes, the most a script may hold");
    }
    if (line.size() > kMaxScriptLineBytes) {
      return refuse("the line is longer than " + std::to_string(kMaxScriptLineBytes) +
                    " bytes, the longest a script line may be");
    }
    if (std::optional<std::string> error = parser.read_line(line_number, line)) {
      return refuse(*error);
    }
    line_start = next;
  }
  return parser.take();
}

ParseResult<InputScript> load_input_script(const std::filesystem::path& path) {
  const auto cannot_read = [&](int error_number) {
    return ParseError{path.string() + ": cannot read: " + std::strerror(error_number)};
  };
  // Cleared so that the check after reading can tell a reported cause from none at all.
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    return cannot_read(errno);
  }
  // Reading stops one byte past a limit: the parser then refuses the line that goes past it.
  std::string text;
  // A plain file says its size: room for it (up to the limit) is made once.
  struct stat info {};
  // The size is a hint for the reservation only. Pipes and other special files skip this step and
  // are read by the same loop.
  if (::fstat(::fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    text.reserve(std::min(static_cast<std::size_t>(info.st_size), kMaxScriptBytes + 1));
  }
  std::size_t line_length = 0;
  char buffer[4096];
  while (text.size() <= kMaxScriptBytes && line_length <= kMaxScriptLineBytes) {
    // Leaves room for at most one byte beyond the limit, which is enough for the parser to see
    // that the script is too long without loading the rest of the file.
    const std::size_t wanted = std::min(sizeof buffer, kMaxScriptBytes + 1 - text.size());
    const std::size_t count = std::fread(buffer, 1, wanted, file.get());
    if (count == 0) {
      break;
    }
    text.append(buffer, count);
    const std::string_view chunk(buffer, count);
    const std::size_t newline = chunk.rfind('\n');
    // Tracks the length of the line still unfinished at the end of the chunk. With 4096 bytes read
    // and the last newline at index 4000, 95 bytes are carried over; without a newline the whole
    // chunk is added to the count.
    line_length = newline == std::string_view::npos ? line_length + count : count - newline - 1;
  }
  // A folder opens fine and fails only on reading (EISDIR).
  if (std::ferror(file.get())) {
    return cannot_read(errno != 0 ? errno : EIO);
  }
  return parse_input_script(text, path.string());
}

// Checks the jumps against the actual start of the run, which the parser cannot know because a
// script may leave out `now`. Returns the first jump that goes too far, or nothing.
std::optional<ParseError> check_clock_range(const InputScript& script, engine::UtcTime start,
                                            double step_seconds) {
  double jumped_seconds = 0;
  const double room = static_cast<double>((engine::kLatestUtc - start).count());
  for (const ScriptCommand& command : script.commands) {
    if (command.kind != ScriptCommand::Kind::kClock) {
      continue;
    }
    jumped_seconds += command.minutes * 60.0;
    // The clock moves with game time as well as by jumps. With 60 steps a second, a 2-minute jump
    // on frame 3600 puts it 60 + 120 = 180 seconds after the start. Landing exactly on the latest
    // time is allowed.
    if (command.frame * step_seconds + jumped_seconds > room) {
      return ParseError{script.file + ":" + std::to_string(command.line) +
                        ": the clock jump on frame " + std::to_string(command.frame) +
                        " takes the wall clock past " + format_utc_time(engine::kLatestUtc) +
                        ", the latest it can read (the run starts at " + format_utc_time(start) +
                        ")"};
    }
  }
  return std::nullopt;
}

// Makes text from a script visible in a one-line message: a tab becomes `\x09`. Bytes from 0x80 up
// pass unchanged, which keeps UTF-8 names readable; quotes and backslashes are not escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested as unsigned, because where char is signed the bytes of UTF-8 letters would be
    // negative and count as below 0x20.
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Both ends belong to the range.
bool in_clock_range(std::chrono::sys_seconds time) {
  return time >= engine::kEarliestUtc && time <= engine::kLatestUtc;
}

std::string clock_range_text() {
  return "from " + format_utc_time(engine::kEarliestUtc) + " to " +
         format_utc_time(engine::kLatestUtc);
}

// Takes digits only, so a sign, a space or an empty text gives nothing, as does a value above the
// 64-bit maximum. Leading zeros are accepted: `007` is 7.
std::optional<std::uint64_t> parse_whole_number(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Accepts exactly the 20-character form with a real calendar date. Whether the clock can show that
// time is a separate question, which read_header puts to in_clock_range.
std::optional<std::chrono::sys_seconds> parse_utc_time(std::string_view text) {
  // Positions of the separators in YYYY-MM-DDTHH:MM:SSZ; everything else must be a digit.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == 'd' ? !is_digit(text[i]) : text[i] != kShape[i]) {
      return std::nullopt;
    }
  }
  // Needs no checks of its own, because the loop above has shown that these positions hold digits.
  const auto field = [&](std::size_t pos, std::size_t length) {
    int value = 0;
    for (std::size_t i = pos; i < pos + length; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  using namespace std::chrono;
  const year_month_day date{year{field(0, 4)}, month{static_cast<unsigned>(field(5, 2))},
                            day{static_cast<unsigned>(field(8, 2))}};
  const int hour = field(11, 2);
  const int minute = field(14, 2);
  const int second = field(17, 2);
  // `ok()` knows month lengths and leap years, so 2026-02-30 is refused. A leap second written as
  // 60 is refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

std::string format_utc_time(std::chrono::sys_seconds time) {
  using namespace std::chrono;
  // Rounds down, not toward zero, so times before 1970 work: one second before the epoch falls on
  // 1969-12-31 and leaves 23:59:59, where truncation would give 1970-01-01 and a negative time.
  const sys_days date_days = floor<days>(time);
  const year_month_day date{date_days};
  const hh_mm_ss<seconds> clock{time - date_days};
  // Four digits hold the years 0 to 9999; within them the text has the shape parse_utc_time reads
  // back.
  assert(int{date.year()} >= 0 && int{date.year()} <= 9999);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace po
