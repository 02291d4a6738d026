/*
 * Feeds small timed input scripts to the parser and compares either the parsed commands or the
 * whole error text, so the wording of a refusal is pinned down too. Text goes in through
 * parse_input_script under a made-up file name, or through load_input_script from a real path, and
 * that name starts the error message. check_clock_range is a second step on a script that has
 * already parsed, because it also needs the run's start time and frame length. The last tests take
 * the date and whole-number parsers by themselves.
 */
#include "app/InputScript.h"

#include "engine/KeyNames.h"

#include <gtest/gtest.h>

#include <fstream>

namespace po {
namespace {

using Kind = ScriptCommand::Kind;

// The line is fixed at 1 because the scripts these expectations are compared with hold a single
// line; fields a kind does not use keep their defaults.
ScriptCommand command(int frame, Kind kind) {
  ScriptCommand c;
  c.frame = frame;
  c.line = 1;
  c.kind = kind;
  return c;
}

ScriptCommand named(int frame, Kind kind, std::string name) {
  ScriptCommand c = command(frame, kind);
  c.name = std::move(name);
  return c;
}

ScriptCommand tap(int frame, float x, float y) {
  ScriptCommand c = command(frame, Kind::kTap);
  c.x = x;
  c.y = y;
  return c;
}

ScriptCommand drag(int frame, float x0, float y0, float x1, float y1, int frames) {
  ScriptCommand c = command(frame, Kind::kDrag);
  c.x = x0;
  c.y = y0;
  c.end_x = x1;
  c.end_y = y1;
  c.drag_frames = frames;
  return c;
}

ScriptCommand clock(int frame, double minutes) {
  ScriptCommand c = command(frame, Kind::kClock);
  c.minutes = minutes;
  return c;
}

TEST(InputScript, ReadsEachCommandOnItsOwnLine) {
  // The cases lean on the loose parts of the format: leading zeros (0012 is frame 12), tabs or
  // repeated spaces between words, a trailing # comment, a carriage return, and a frame number at
  // its upper limit.
  const std::vector<std::pair<std::string_view, ScriptCommand>> cases = {
      {"0 key left", named(0, Kind::kKey, "left")},
      {"3 key return", named(3, Kind::kKey, "return")},
      {"3 key r # restart", named(3, Kind::kKey, "r")},
      {"0012 quit", command(12, Kind::kQuit)},
      {"5 press PlayButton", named(5, Kind::kPress, "PlayButton")},
      // The object's name is the rest of the line, inner spacing kept, ends trimmed.
      {"5 press   Shop  Button  # to the shop", named(5, Kind::kPress, "Shop  Button")},
      {"7 tap 270 480", tap(7, 270, 480)},
      {"7 tap 12.5 -3.25", tap(7, 12.5f, -3.25f)},
      {"\t7\ttap 0.1\t 959.999 ", tap(7, 0.1f, 959.999f)},
      {"9 drag 0 0 100 -50.5 10", drag(9, 0, 0, 100, -50.5f, 10)},
      {"9 drag 1 2 3 4 1", drag(9, 1, 2, 3, 4, 1)},
      {"9 clock 90", clock(9, 90)},
      {"9 clock 0.25", clock(9, 0.25)},
      {"9 clock 0", clock(9, 0)},
      {"1000000000 quit", command(1'000'000'000, Kind::kQuit)},
      // Written on Windows.
      {"4 key space\r", named(4, Kind::kKey, "space")},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // The second argument is a label for messages; the test creates no such file.
    const ParseResult<InputScript> result = parse_input_script(text, "run.txt");
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_EQ(result.value().commands.size(), 1u);
    EXPECT_EQ(result.value().commands[0], expected);
  }
}

// Walks the table of key names itself, so a key added there is covered at once. Two entries
// sharing a key or a name would fail here, because a lookup can lead back to only one of them.
TEST(InputScript, EveryKeyNameIsAcceptedAndNamesItsKeyBothWays) {
  for (const engine::KeyName& k : engine::kKeyNames) {
    EXPECT_TRUE(parse_input_script("0 key " + std::string(k.name), "run.txt").ok()) << k.name;
    EXPECT_EQ(engine::key_named(k.name), k.key) << k.name;
    EXPECT_EQ(engine::name_of(k.key), k.name);
  }
  EXPECT_EQ(engine::key_named("Tab"), std::nullopt) << "names are exact";
  EXPECT_EQ(engine::name_of(engine::Key::Count), "");
}

// Messages are compared in full, including the lists of commands and keys, so a new key or command
// means updating the strings here.
TEST(InputScript, RefusesAMalformedLineWithFileLineAndWhatIsWrong) {
  // Tap and drag coordinates need digits on both sides of a point and may have a minus, but no
  // plus, exponent or comma. The clock limit applies to the running sum: 100000000 + 20968641 is
  // 120968641, one over 120968640, which is the 84006 days from 1970 to the end of 2199 at 1440
  // minutes each. The case starting with zero bytes passes its length because a string_view made
  // from a plain literal would end at the first one.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"3 jump",
       R"(run.txt:1: unknown command "jump"; commands are key, press, tap, drag, clock, quit)"},
      {"3 Key left",
       R"(run.txt:1: unknown command "Key"; commands are key, press, tap, drag, clock, quit)"},
      {"x key left", R"(run.txt:1: expected a frame number, "seed" or "now", got "x")"},
      {"-1 key left", R"(run.txt:1: expected a frame number, "seed" or "now", got "-1")"},
      {"1.5 key left", R"(run.txt:1: expected a frame number, "seed" or "now", got "1.5")"},
      {"3", "run.txt:1: frame 3 has no command"},
      {"3 # nothing", "run.txt:1: frame 3 has no command"},
      {"1000000001 quit", "run.txt:1: frame 1000000001 is too large (at most 1000000000)"},
      {"99999999999999999999 quit",
       "run.txt:1: frame 99999999999999999999 is too large (at most 1000000000)"},
      {"3 key enter",
       R"(run.txt:1: unknown key "enter"; keys are left, right, up, down, escape, r, space, return, tab, shift, pad_south, pad_east, pad_start)"},
      {"3 key Left",
       R"(run.txt:1: unknown key "Left"; keys are left, right, up, down, escape, r, space, return, tab, shift, pad_south, pad_east, pad_start)"},
      {"3 key", R"(run.txt:1: expected "FRAME key NAME")"},
      {"3 key left right", R"(run.txt:1: expected "FRAME key NAME")"},
      {"3 press", R"(run.txt:1: expected "FRAME press NAME")"},
      {"3 press   # no name", R"(run.txt:1: expected "FRAME press NAME")"},
      {"3 tap 1", R"(run.txt:1: expected "FRAME tap X Y")"},
      {"3 tap 1 2 3", R"(run.txt:1: expected "FRAME tap X Y")"},
      {"3 tap a 2", R"(run.txt:1: tap X must be a number, got "a")"},
      {"3 tap 1 1e3", R"(run.txt:1: tap Y must be a number, got "1e3")"},
      {"3 tap 1 inf", R"(run.txt:1: tap Y must be a number, got "inf")"},
      {"3 tap .5 1", R"(run.txt:1: tap X must be a number, got ".5")"},
      {"3 tap 1. 1", R"(run.txt:1: tap X must be a number, got "1.")"},
      {"3 tap +1 1", R"(run.txt:1: tap X must be a number, got "+1")"},
      {"3 tap 1,5 1", R"(run.txt:1: tap X must be a number, got "1,5")"},
      {"3 drag 0 0 1 1", R"(run.txt:1: expected "FRAME drag X0 Y0 X1 Y1 N")"},
      {"3 drag 0 0 1 x 2", R"(run.txt:1: drag Y1 must be a number, got "x")"},
      {"3 drag 0 0 1 1 0",
       R"(run.txt:1: drag N must be a whole number of frames from 1 to 1000000000, got "0")"},
      {"3 drag 0 0 1 1 2.5",
       R"(run.txt:1: drag N must be a whole number of frames from 1 to 1000000000, got "2.5")"},
      {"3 drag 0 0 1 1 1000000001",
       R"(run.txt:1: drag N must be a whole number of frames from 1 to 1000000000, got "1000000001")"},
      {"3 clock", R"(run.txt:1: expected "FRAME clock MINUTES")"},
      {"3 clock -5",
       R"(run.txt:1: clock MINUTES must be a number of minutes, at least 0, got "-5")"},
      {"3 clock soon",
       R"(run.txt:1: clock MINUTES must be a number of minutes, at least 0, got "soon")"},
      {"3 quit now", R"(run.txt:1: expected "FRAME quit")"},
      {"seed", R"(run.txt:1: expected "seed N")"},
      {"seed 1 2", R"(run.txt:1: expected "seed N")"},
      {"seed -1",
       R"(run.txt:1: seed needs a whole number from 0 to 18446744073709551615, got "-1")"},
      {"seed 18446744073709551616",
       R"(run.txt:1: seed needs a whole number from 0 to 18446744073709551615, got "18446744073709551616")"},
      {"now", R"(run.txt:1: expected "now YYYY-MM-DDTHH:MM:SSZ")"},
      {"now 2026-02-30T00:00:00Z",
       R"(run.txt:1: now needs a UTC time like 2026-10-31T20:00:00Z, got "2026-02-30T00:00:00Z")"},
      // Real dates outside what the clocks hold.
      {"now 1600-01-01T00:00:00Z",
       "run.txt:1: now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"1600-01-01T00:00:00Z\""},
      {"now 9999-12-31T23:00:00Z",
       "run.txt:1: now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"9999-12-31T23:00:00Z\""},
      // A jump no clock can make, in one line or over several.
      {"5 clock 99999999999999999999",
       "run.txt:1: clock jumps may add up to at most 120968640 minutes (the clock's whole "
       "range), got \"99999999999999999999\""},
      {"5 clock 120968640.5",
       "run.txt:1: clock jumps may add up to at most 120968640 minutes (the clock's whole "
       "range), got \"120968640.5\""},
      {"5 clock 100000000\n6 clock 20968641",
       "run.txt:2: clock jumps may add up to at most 120968640 minutes (the clock's whole "
       "range), got \"20968641\" after 100000000"},
      // Bytes that would break the message's line are shown, not printed.
      {std::string_view("\0\0 key left", 10),
       R"(run.txt:1: expected a frame number, "seed" or "now", got "\x00\x00")"},
      {"3 key le\x1b[2Jft",
       R"(run.txt:1: unknown key "le\x1B[2Jft"; keys are left, right, up, down, escape, r, space, return, tab, shift, pad_south, pad_east, pad_start)"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    const ParseResult<InputScript> result = parse_input_script(text, "run.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), error);
  }
}

// The two jumps add up to exactly 120968640 minutes, the most allowed. They are accepted even
// though the script starts at the last readable second, because parsing limits only the sum of the
// jumps; comparing them with the start is left to check_clock_range.
TEST(InputScript, TheLongestJumpsAndFarthestStartsStillParse) {
  const ParseResult<InputScript> result = parse_input_script(
      "now 2199-12-31T23:59:59Z\n0 clock 60000000\n1 clock 60968640\n", "run.txt");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().commands.size(), 2u);
  EXPECT_TRUE(parse_input_script("now 1970-01-01T00:00:00Z\n", "run.txt").ok());
}

// The wall clock at a jump is the start, plus the game time up to that frame, plus all jumps so
// far, and that total may not go past the latest readable time.
TEST(InputScript, ClockJumpsMustKeepTheWallClockInsideItsRangeFromTheRunsStart) {
  using namespace std::chrono;
  const engine::UtcTime halloween = sys_days{year{2026} / 10 / 31} + hours{20};
  // This is 2199-12-31T22:59:59Z, which leaves 60 minutes for jumps and game time together.
  const engine::UtcTime last_hour = engine::kLatestUtc - hours{1};
  struct Case {
    std::string_view script;
    engine::UtcTime start;
    std::string_view error;  // empty: accepted
  };
  // At 60 frames a second, frame 3540 is 59 s in, so a 59-minute jump lands on 23:59:58 and fits;
  // frame 3660 is 61 s in, and the same jump lands one second past the end. The 100000000-minute
  // jump is under the parser's own limit but is about 190 years, too far from 2026.
  const std::vector<Case> cases = {
      {"0 clock 1440\n60 clock 1440\n", halloween, ""},
      {"0 clock 59\n", last_hour, ""},
      // A second short of the end: 59 minutes of jumps and 59 s of game time.
      {"3540 clock 59\n", last_hour, ""},
      {"3660 clock 59\n", last_hour,
       "run.txt:1: the clock jump on frame 3660 takes the wall clock past 2199-12-31T23:59:59Z, "
       "the latest it can read (the run starts at 2199-12-31T22:59:59Z)"},
      // The sum counts: each jump alone fits, the second one together does not.
      {"0 key left\n1 clock 30\n2 clock 31\n", last_hour,
       "run.txt:3: the clock jump on frame 2 takes the wall clock past 2199-12-31T23:59:59Z, "
       "the latest it can read (the run starts at 2199-12-31T22:59:59Z)"},
      {"0 clock 100000000\n", halloween,
       "run.txt:1: the clock jump on frame 0 takes the wall clock past 2199-12-31T23:59:59Z, "
       "the latest it can read (the run starts at 2026-10-31T20:00:00Z)"},
      // Game time past the end with no jump is left to the clock, which stops there.
      {"1000000000 quit\n", last_hour, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    const ParseResult<InputScript> script = parse_input_script(test.script, "run.txt");
    ASSERT_TRUE(script.ok()) << script.error();
    // The last argument is the length of a frame in seconds; an empty result means that the jumps
    // fit.
    const std::optional<ParseError> refusal =
        check_clock_range(script.value(), test.start, 1.0 / 60.0);
    if (test.error.empty()) {
      EXPECT_FALSE(refusal) << refusal->message;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->message, test.error);
    }
  }
}

TEST(InputScript, AScriptOrALinePastItsLimitIsRefusedOnTheLineThatGoesPast) {
  // The prefix "0 press " takes 8 bytes, so 4088 letters bring the line to exactly 4096.
  const std::string longest_line = "0 press " + std::string(kMaxScriptLineBytes - 8, 'x');
  ASSERT_EQ(longest_line.size(), kMaxScriptLineBytes);
  // The newline does not count towards the line limit: the full-length line passes with and
  // without it.
  EXPECT_TRUE(parse_input_script(longest_line + "\n", "run.txt").ok());
  EXPECT_TRUE(parse_input_script(longest_line, "run.txt").ok());

  // One more letter makes 4097 bytes. The comment line ahead of it shows that the message names
  // the line that is too long, not the first one.
  const ParseResult<InputScript> too_long =
      parse_input_script("# fine\n" + longest_line + "x\n0 quit\n", "run.txt");
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error(),
            "run.txt:2: the line is longer than 4096 bytes, the longest a script line may be");

  // Exactly the most a script may hold, in comment lines of 1024 bytes, then one byte more.
  const std::string comment = "#" + std::string(1022, '-') + "\n";
  std::string full;
  for (std::size_t i = 0; i < kMaxScriptBytes / comment.size(); ++i) full += comment;
  // Guards the division above: if the limit stopped being a multiple of 1024, the text would fall
  // short of it and the next checks would no longer sit on the boundary.
  ASSERT_EQ(full.size(), kMaxScriptBytes);
  EXPECT_TRUE(parse_input_script(full, "run.txt").ok());
  const ParseResult<InputScript> too_big = parse_input_script(full + "\n", "run.txt");
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error(),
            "run.txt:16385: the script goes on past 16777216 bytes, the most a "
            "script may hold");
}

TEST(InputScript, LoadingADeviceStopsAtTheLineLimit) {
  // An endless stream of bytes without a newline: refused on its first line, not read to the
  // end of memory.
  const ParseResult<InputScript> zeros = load_input_script("/dev/zero");
  ASSERT_FALSE(zeros.ok());
  EXPECT_EQ(zeros.error(),
            "/dev/zero:1: the line is longer than 4096 bytes, the longest a script line may be");
}

TEST(InputScript, LoadingAHugeFileStopsJustPastTheSizeLimit) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "input_script_test_huge.txt";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string blank(1023, ' ');
    // 20 MiB of blank lines: every line is fine, the whole is not.
    for (int i = 0; i < 20 * 1024; ++i) out << blank << '\n';
  }
  const ParseResult<InputScript> result = load_input_script(path);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), path.string() +
                                ":16385: the script goes on past 16777216 bytes, the most a "
                                "script may hold");
  std::filesystem::remove(path);
}

TEST(InputScript, CountsEveryLineAndKeepsCommandsInFileOrder) {
  const ParseResult<InputScript> result = parse_input_script(
      "# opening\n"
      "\n"
      "0 key left\n"
      "   \t\n"
      "30 tap 1 2  # two on one frame\n"
      "30 key right\n"
      "31 quit",  // no newline at the end
      "run.txt");
  ASSERT_TRUE(result.ok()) << result.error();
  const InputScript& script = result.value();
  EXPECT_EQ(script.file, "run.txt");
  EXPECT_FALSE(script.seed);
  EXPECT_FALSE(script.now);
  ASSERT_EQ(script.commands.size(), 4u);
  const std::vector<std::pair<int, Kind>> frames_and_kinds = {
      {0, Kind::kKey}, {30, Kind::kTap}, {30, Kind::kKey}, {31, Kind::kQuit}};
  const std::vector<int> lines = {3, 5, 6, 7};
  for (std::size_t i = 0; i < script.commands.size(); ++i) {
    EXPECT_EQ(script.commands[i].frame, frames_and_kinds[i].first) << i;
    EXPECT_EQ(script.commands[i].kind, frames_and_kinds[i].second) << i;
    EXPECT_EQ(script.commands[i].line, lines[i]) << i;
  }
}

TEST(InputScript, AFrameBeforeThePreviousOneIsOutOfOrder) {
  const ParseResult<InputScript> result = parse_input_script(
      "seed 3\n"
      "0 key left\n"
      "30 key up\n"
      "\n"
      "# a comment still counts as a line\n"
      "30 key down\n"
      "12 key right\n",
      "run.txt");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "run.txt:7: frame 12 comes after frame 30");
}

TEST(InputScript, EmptyScriptHasNoCommandsAndNoHeader) {
  for (std::string_view text : {"", "\n\n", "# only a comment\n"}) {
    const ParseResult<InputScript> result = parse_input_script(text, "empty.txt");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().commands.empty());
    EXPECT_FALSE(result.value().seed);
    EXPECT_FALSE(result.value().now);
  }
}

TEST(InputScript, HeaderLinesSetSeedAndStartTimeBeforeAnyCommand) {
  const ParseResult<InputScript> result = parse_input_script(
      "# recorded\n"
      "now 2026-10-31T20:00:00Z\n"
      "seed 18446744073709551615\n"
      "0 quit\n",
      "rec.txt");
  ASSERT_TRUE(result.ok()) << result.error();
  // This is the largest unsigned 64-bit value, so it would not survive a detour through a signed
  // or floating-point number.
  EXPECT_EQ(result.value().seed, 18446744073709551615u);
  EXPECT_EQ(result.value().now, parse_utc_time("2026-10-31T20:00:00Z"));
  EXPECT_EQ(result.value().commands.size(), 1u);
}

// A second header is refused even when it repeats the same value, and even when another header
// stands between the two. The line in brackets is that of the first command or first header; it is
// 2 in the first case because the blank line counts.
TEST(InputScript, HeaderLinesAfterACommandOrTwiceAreRefused) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"\n0 key left\nseed 4\n", "rec.txt:3: seed must come before the first command (line 2)"},
      {"0 quit\nnow 2026-10-31T20:00:00Z\n",
       "rec.txt:2: now must come before the first command (line 1)"},
      {"seed 1\nseed 1\n", "rec.txt:2: seed is given twice (first on line 1)"},
      {"now 2026-10-31T20:00:00Z\nseed 1\nnow 2026-10-31T20:00:00Z\n",
       "rec.txt:3: now is given twice (first on line 1)"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    const ParseResult<InputScript> result = parse_input_script(text, "rec.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), error);
  }
}

// Tap, drag and press share one pointer, while each key is tracked by itself, so left and right
// may be down together but left may not go down twice. Tap, press and key go up one frame later; a
// drag goes up on its frame + N + 1, so frame 5 with N = 3 gives 9.
TEST(InputScript, NothingGoesDownAgainBeforeItHasGoneUp) {
  const std::vector<std::pair<std::string_view, std::string_view>> refused = {
      {"5 tap 1 1\n5 tap 2 2",
       "run.txt:2: the pointer is still down from the tap on line 1; it goes up on frame 6"},
      {"5 drag 0 0 9 9 3\n8 press Play",
       "run.txt:2: the pointer is still down from the drag on line 1; it goes up on frame 9"},
      {"5 press Play\n5 drag 0 0 1 1 1",
       "run.txt:2: the pointer is still down from the press on line 1; it goes up on frame 6"},
      {"5 key left\n5 key right\n5 key left",
       "run.txt:3: key left is still down from the key on line 1; it goes up on frame 6"},
  };
  for (const auto& [text, error] : refused) {
    SCOPED_TRACE(text);
    const ParseResult<InputScript> result = parse_input_script(text, "run.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), error);
  }
  // Going down on the very frame it goes up is fine: the up comes first.
  for (std::string_view text :
       {"5 tap 1 1\n6 tap 2 2", "5 drag 0 0 9 9 3\n9 press Play", "5 key left\n6 key left",
        "5 tap 1 1\n5 key left\n5 clock 1\n5 quit"}) {
    SCOPED_TRACE(text);
    // Clock and quit hold nothing down, so in the last script they can share a frame with a tap
    // and a key.
    EXPECT_TRUE(parse_input_script(text, "run.txt").ok());
  }
}

// These errors carry no line number. Their endings are the system's own texts for a missing file
// and for a directory.
TEST(InputScript, LoadingReportsAnUnreadableFileByName) {
  const std::filesystem::path folder = testing::TempDir();
  const ParseResult<InputScript> missing = load_input_script(folder / "no-such-script.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            (folder / "no-such-script.txt").string() + ": cannot read: No such file or directory");

  // On Linux a directory can be opened for reading and fails only at the read, so checking the
  // open alone would miss this.
  const ParseResult<InputScript> directory = load_input_script(folder);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), folder.string() + ": cannot read: Is a directory");
}

TEST(InputScript, LoadingParsesUnderTheFilesPath) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "input_script_test_run.txt";
  {
    std::ofstream out(path);
    out << "seed 9\n0 key left\n2 key wrong\n";
  }
  const ParseResult<InputScript> bad = load_input_script(path);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), path.string() +
                             ":3: unknown key \"wrong\"; keys are left, right, up, down, escape, "
                             "r, space, return, tab, shift, pad_south, pad_east, pad_start");
  {
    // Opening for output empties the file first, so the faulty third line is gone.
    std::ofstream out(path);
    out << "seed 9\n0 key left\n";
  }
  const ParseResult<InputScript> good = load_input_script(path);
  ASSERT_TRUE(good.ok()) << good.error();
  EXPECT_EQ(good.value().file, path.string());
  EXPECT_EQ(good.value().seed, 9u);
  std::filesystem::remove(path);
}

TEST(InputScript, UtcTimesRoundTripAndRefuseImpossibleDates) {
  // 2000 is a leap year as a multiple of 400. The years 0000 and 9999 pass because this parser
  // asks only whether the date exists; the range from 1970 to 2199 belongs to the now header.
  for (std::string_view text :
       {"2026-10-31T20:00:00Z", "2024-02-29T23:59:59Z", "2000-02-29T00:00:00Z",
        "1970-01-01T00:00:00Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
    const auto time = parse_utc_time(text);
    ASSERT_TRUE(time) << text;
    EXPECT_EQ(format_utc_time(*time), text);
  }
  // One day and one second is 86400 + 1, which also pins the unit to seconds.
  EXPECT_EQ(parse_utc_time("1970-01-02T00:00:01Z")->time_since_epoch().count(), 86401);
  // 1900 is a multiple of 100 but not of 400, so it has no 29 February. The shape is fixed as
  // well: capital T and Z, two-digit months, no offset and no blanks around it. The text starting
  // with +026 has the right length, so counting characters would not catch it.
  for (std::string_view text :
       {"2026-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2026-04-31T00:00:00Z",
        "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z", "2026-10-00T00:00:00Z",
        "2026-10-31T24:00:00Z", "2026-10-31T20:60:00Z", "2026-10-31T20:00:60Z",
        "2026-10-31T20:00:00", "2026-10-31T20:00:00z", "2026-10-31t20:00:00Z",
        "2026-10-31 20:00:00Z", "2026-10-31T20:00:00+00:00", "2026-1-31T20:00:00Z",
        " 2026-10-31T20:00:00Z", "2026-10-31T20:00:00Z ", "+026-10-31T20:00:00Z", ""}) {
    EXPECT_FALSE(parse_utc_time(text)) << text;
  }
}

// Leading zeros are accepted, but signs, blanks, prefixes and exponents are not, so a caller has
// to trim the text first. One above the largest value is refused instead of wrapping round to 0.
TEST(InputScript, WholeNumbersAreDigitsOnlyAndFitSixtyFourBits) {
  EXPECT_EQ(parse_whole_number("0"), 0u);
  EXPECT_EQ(parse_whole_number("007"), 7u);
  EXPECT_EQ(parse_whole_number("18446744073709551615"), 18446744073709551615u);
  for (std::string_view text :
       {"", "18446744073709551616", "-1", "+1", " 1", "1 ", "0x10", "1e3"}) {
    EXPECT_FALSE(parse_whole_number(text)) << text;
  }
}

}  // namespace
}  // namespace po
