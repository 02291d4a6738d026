#include "app/InputScript.h"

#include "engine/KeyNames.h"

#include <gtest/gtest.h>

#include <fstream>

namespace po {
namespace {

using Kind = ScriptCommand::Kind;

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
    const ParseResult<InputScript> result = parse_input_script(text, "run.txt");
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_EQ(result.value().commands.size(), 1u);
    EXPECT_EQ(result.value().commands[0], expected);
  }
}

TEST(InputScript, EveryKeyNameIsAcceptedAndNamesItsKeyBothWays) {
  for (const engine::KeyName& k : engine::kKeyNames) {
    EXPECT_TRUE(parse_input_script("0 key " + std::string(k.name), "run.txt").ok()) << k.name;
    EXPECT_EQ(engine::key_named(k.name), k.key) << k.name;
    EXPECT_EQ(engine::name_of(k.key), k.name);
  }
  EXPECT_EQ(engine::key_named("Tab"), std::nullopt) << "names are exact";
  EXPECT_EQ(engine::name_of(engine::Key::Count), "");
}

TEST(InputScript, RefusesAMalformedLineWithFileLineAndWhatIsWrong) {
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
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    const ParseResult<InputScript> result = parse_input_script(text, "run.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), error);
  }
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
  EXPECT_EQ(result.value().seed, 18446744073709551615u);
  EXPECT_EQ(result.value().now, parse_utc_time("2026-10-31T20:00:00Z"));
  EXPECT_EQ(result.value().commands.size(), 1u);
}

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
    EXPECT_TRUE(parse_input_script(text, "run.txt").ok());
  }
}

TEST(InputScript, LoadingReportsAnUnreadableFileByName) {
  const std::filesystem::path folder = testing::TempDir();
  const ParseResult<InputScript> missing = load_input_script(folder / "no-such-script.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            (folder / "no-such-script.txt").string() + ": cannot read: No such file or directory");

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
  for (std::string_view text :
       {"2026-10-31T20:00:00Z", "2024-02-29T23:59:59Z", "2000-02-29T00:00:00Z",
        "1970-01-01T00:00:00Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
    const auto time = parse_utc_time(text);
    ASSERT_TRUE(time) << text;
    EXPECT_EQ(format_utc_time(*time), text);
  }
  EXPECT_EQ(parse_utc_time("1970-01-02T00:00:01Z")->time_since_epoch().count(), 86401);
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
