/*
 * Feeds argument lists to the command line parser and compares what comes back, either the whole
 * CommandLine or the exact error text. Most tests go through one helper that supplies a fixed,
 * made-up environment, so the machine running them has no influence; one fixture changes the real
 * process environment and puts it back afterwards. The larger tests are tables: a row holds the
 * arguments and the outcome, and a loop runs the rows under a trace that prints the arguments. The
 * last tests hold the help text, the version text and the headless defaults to what is promised
 * for them.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/InputScript.h"

namespace po {
namespace {

using std::chrono::sys_days;

// Both XDG folders are absolute, so the parser takes them as they are. The remaining fields keep
// their empty defaults, which means no app folder takes part in these tests.
const CommandLineEnvironment kEnvironment{
    .xdg_data_home = "/xdg/data", .xdg_state_home = "/xdg/state", .home = "/home/player"};
// The defaults are written out as full paths instead of being built with the parser's own folder
// functions, so a mistake in those functions cannot hide by appearing on both sides of a
// comparison.
const std::filesystem::path kDefaultDataDir = "/xdg/data/pumpkin-orbit";
// Data and log have different defaults on purpose: a parser that used one folder for both would
// fail the good cases that name no folder.
const std::filesystem::path kDefaultLogDir = "/xdg/state/pumpkin-orbit";
// kEnvironment names no XDG_CONFIG_HOME: the settings go under the home folder's .config.
const std::filesystem::path kDefaultConfigDir = "/home/player/.config/pumpkin-orbit";

// The arguments leave out the program name, unlike argv. They are views, so the text they point to
// must outlive the call; the string literals used here do.
ParseResult<CommandLine> parse(std::vector<std::string_view> arguments,
                               const CommandLineEnvironment& environment = kEnvironment) {
  return parse_command_line(arguments, environment);
}

// Each argument gets its own brackets so that blanks and empty values stay visible in a failure:
// {"--seed", " 7"} becomes " [--seed] [ 7]". An empty list gives an empty string.
std::string describe(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view argument : arguments) {
    text += " [" + std::string(argument) + "]";
  }
  return text;
}

// One accepted command line. `expect` receives a CommandLine that already holds the default
// folders and changes only the fields the arguments should change, so a row states differences and
// nothing else.
struct GoodCase {
  std::vector<std::string_view> arguments;
  std::function<void(CommandLine&)> expect;
};

// Rows mix the "--flag value" and "--flag=value" forms. Since whole objects are compared, a flag
// that also touched an unrelated field would fail its row.
TEST(CommandLine, AcceptsEveryFlagInBothFormsAndFillsOnlyWhatWasGiven) {
  const std::vector<GoodCase> cases = {
      {{}, [](CommandLine&) {}},
      {{"--headless", "--frames", "600", "--seed", "42"},
       [](CommandLine& c) {
         c.headless = true;
         // A headless run's settings are the data folder's, never the player's own.
         c.config_dir = kDefaultDataDir;
         // This row pairs with the refused "0" and "abc" among the bad cases: a plain positive
         // whole number is taken as it stands.
         c.frames = 600;
         c.seed = 42;
       }},
      {{"--frames=1", "--seed=18446744073709551615"},
       [](CommandLine& c) {
         c.frames = 1;
         // The largest 64-bit unsigned number, 2^64 - 1, must be kept exactly. The literal needs
         // its u suffix because the value does not fit a signed 64-bit type. One more, ...616, is
         // refused among the bad cases.
         c.seed = 18446744073709551615u;
       }},
      {{"--seed", "0"}, [](CommandLine& c) { c.seed = 0; }},
      {{"--input", "run.txt", "--events=out/events.jsonl"},
       [](CommandLine& c) {
         c.input_file = "run.txt";
         c.events_file = "out/events.jsonl";
       }},
      // A value that looks like a flag is reachable through the `=` form.
      {{"--input=--odd-name"}, [](CommandLine& c) { c.input_file = "--odd-name"; }},
      // Repeatable, in order; only the first colon separates the frame from the path.
      {{"--screenshot", "0:first.png", "--screenshot=120:shots/c:d.png", "--screenshot", "0:x"},
       [](CommandLine& c) {
         // Frame 0 appears twice and after frame 120, so the list must be neither sorted nor
         // stripped of repeated frames. "120:shots/c:d.png" splits into 120 and "shots/c:d.png".
         c.screenshots = {{0, "first.png"}, {120, "shots/c:d.png"}, {0, "x"}};
       }},
      {{"--now", "2024-02-29T23:59:59Z"},
       [](CommandLine& c) {
         // 2024 is a leap year, so 29 February is a real date here; the same day in 2026 is
         // refused among the bad cases. The time is built from calendar parts so the expectation
         // does not lean on the parser's own reading of text.
         c.now = sys_days{std::chrono::year{2024} / 2 / 29} + std::chrono::hours{23} +
                 std::chrono::minutes{59} + std::chrono::seconds{59};
       }},
      {{"--now", "1970-01-01T00:00:00Z"},
       [](CommandLine& c) { c.now = sys_days{std::chrono::year{1970} / 1 / 1}; }},
      {{"--now", "2199-12-31T23:59:59Z"},
       [](CommandLine& c) {
         // The last second of the accepted range, written as one second before 2200 begins. The
         // bad cases refuse 2200-01-01T00:00:00Z itself, which pins the edge from both sides.
         c.now = sys_days{std::chrono::year{2200} / 1 / 1} - std::chrono::seconds{1};
       }},
      // The debug log goes beside data in a folder of the player's choosing.
      {{"--data-dir", "saves"},
       [](CommandLine& c) {
         // One flag moves three folders, because the log and the settings follow the data folder
         // when nothing more specific is given.
         c.data_dir = "saves";
         c.log_dir = "saves";
         c.config_dir = "saves";
       }},
      // --config-dir wins over both the data folder and headless.
      {{"--config-dir", "conf", "--data-dir=saves", "--headless"},
       [](CommandLine& c) {
         // --config-dir stands first here, before the two flags that would otherwise choose the
         // settings folder, so the result must depend on which flag is stronger and not on which
         // came last. The log still follows the data folder.
         c.data_dir = "saves";
         c.log_dir = "saves";
         c.config_dir = "conf";
         c.headless = true;
       }},
      // "--" ends the options; with nothing after it, it changes nothing.
      {{"--headless", "--frames", "1", "--"},
       [](CommandLine& c) {
         c.headless = true;
         c.config_dir = kDefaultDataDir;
         c.frames = 1;
       }},
      {{"--record", "mine.txt", "--uncapped"},
       [](CommandLine& c) {
         // Recording is accepted here because the run has a window and a player; the bad cases
         // refuse it together with --headless or --autoplay.
         c.record_file = "mine.txt";
         c.uncapped = true;
       }},
      // The last of --fullscreen and --windowed wins, so a wrapper's choice can be overridden.
      {{"--fullscreen"}, [](CommandLine& c) { c.fullscreen = true; }},
      {{"--fullscreen", "--windowed"}, [](CommandLine& c) { c.fullscreen = false; }},
      // A repeated single-value flag keeps its last value.
      {{"--seed", "1", "--seed", "2"}, [](CommandLine& c) { c.seed = 2; }},
      // Every --ads mode; ok is also the default.
      {{"--ads", "ok"}, [](CommandLine& c) { c.ads = HouseAdMode::kOk; }},
      {{"--ads=fail-load"}, [](CommandLine& c) { c.ads = HouseAdMode::kFailLoad; }},
      {{"--ads", "fail-show"}, [](CommandLine& c) { c.ads = HouseAdMode::kFailShow; }},
      {{"--ads", "fail-load", "--ads", "slow"}, [](CommandLine& c) { c.ads = HouseAdMode::kSlow; }},
      {{"--signed-out", "--show-fps", "--test-aids"},
       [](CommandLine& c) {
         // Three plain switches in one row: each must set its own field and leave the folders
         // alone, in contrast to --headless, which also moves the settings.
         c.signed_out = true;
         c.show_fps = true;
         c.test_aids = true;
       }},
      {{"--headless", "--attract"},
       [](CommandLine& c) {
         c.headless = true;
         c.config_dir = kDefaultDataDir;
         c.attract = true;
       }},
      {{"--autoplay", "--autoplay-reaction", "50", "--autoplay-records"},
       [](CommandLine& c) {
         c.autoplay = true;
         // 50 is the lowest reaction allowed, and 49 is refused below. Both the reaction and
         // --autoplay-records depend on --autoplay being present in this row.
         c.autoplay_reaction_ms = 50;
         c.autoplay_records = true;
       }},
      {{"--balance=200", "--seed", "7", "--json", "--autoplay-reaction=2000"},
       [](CommandLine& c) {
         c.balance_runs = 200;
         c.seed = 7;
         c.json = true;
         // 2000 is the highest reaction allowed. It is accepted without --autoplay because
         // --balance also satisfies the need for a mode that plays by itself. --seed is the other
         // run option that may accompany --balance here, while --frames may not.
         c.autoplay_reaction_ms = 2000;
       }},
      {{"--balance", "100000"}, [](CommandLine& c) { c.balance_runs = 100000; }},
  };
  // The trace lives for one pass of the loop, so a failure names the arguments of the row that
  // caused it.
  for (const GoodCase& test : cases) {
    SCOPED_TRACE(describe(test.arguments));
    // The order matters: the default folders go in first and `expect` runs last, so a row such as
    // --data-dir can replace them.
    CommandLine expected;
    expected.data_dir = kDefaultDataDir;
    expected.log_dir = kDefaultLogDir;
    expected.config_dir = kDefaultConfigDir;
    test.expect(expected);
    const ParseResult<CommandLine> result = parse(test.arguments);
    // This must be an ASSERT, since there is no value to read after a failed parse. It ends the
    // test at that row, so later rows are not tried.
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), expected);
  }
}

// One refused command line and its complete message, program name included and without a final
// newline. Messages in raw literals are taken letter for letter, so \x0A there is four visible
// characters, not a line break.
struct BadCase {
  std::vector<std::string_view> arguments;
  std::string_view error;
};

// The rows separate three kinds of fault in a value. A missing value gives a message without
// "got"; text that is not a number is quoted; a number outside the range may have words of its
// own, as "0" has for --frames. "-5" is still taken as a value though it starts with a dash,
// whereas "--headless" after --frames leaves the value missing. 9223372036854775808 is 2^63, one
// more than a signed 64-bit number can hold, and counts as not a number.
TEST(CommandLine, RefusesBadFlagsAndValuesWithOneLineNamingThem) {
  const std::vector<BadCase> cases = {
      {{"--frames", "abc"}, R"(pumpkin-orbit: --frames needs a whole number of frames, got "abc")"},
      {{"--frames=abc"}, R"(pumpkin-orbit: --frames needs a whole number of frames, got "abc")"},
      {{"--frames", "0"}, R"(pumpkin-orbit: --frames needs at least 1 frame, got "0")"},
      {{"--frames", "-5"}, R"(pumpkin-orbit: --frames needs a whole number of frames, got "-5")"},
      {{"--frames", "2.5"}, R"(pumpkin-orbit: --frames needs a whole number of frames, got "2.5")"},
      {{"--frames", "9223372036854775808"},
       R"(pumpkin-orbit: --frames needs a whole number of frames, got "9223372036854775808")"},
      {{"--frames"}, "pumpkin-orbit: --frames needs a whole number of frames"},
      {{"--frames", "--headless"}, "pumpkin-orbit: --frames needs a whole number of frames"},
      {{"--seed", "18446744073709551616"},
       "pumpkin-orbit: --seed needs a whole number from 0 to 18446744073709551615, got "
       "\"18446744073709551616\""},
      {{"--seed", " 7"},
       "pumpkin-orbit: --seed needs a whole number from 0 to 18446744073709551615, got \" 7\""},
      {{"--now", "2026-02-29T00:00:00Z"},
       R"(pumpkin-orbit: --now needs a UTC time like 2026-10-31T20:00:00Z, got "2026-02-29T00:00:00Z")"},
      {{"--now", "2026-10-31 20:00:00Z"},
       R"(pumpkin-orbit: --now needs a UTC time like 2026-10-31T20:00:00Z, got "2026-10-31 20:00:00Z")"},
      {{"--now=2026-10-31T20:00:00"},
       R"(pumpkin-orbit: --now needs a UTC time like 2026-10-31T20:00:00Z, got "2026-10-31T20:00:00")"},
      // Real dates the clocks cannot hold: past the system clock's nanoseconds, or before 1970.
      {{"--now", "9999-12-31T23:00:00Z"},
       "pumpkin-orbit: --now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"9999-12-31T23:00:00Z\""},
      {{"--now", "2200-01-01T00:00:00Z"},
       "pumpkin-orbit: --now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"2200-01-01T00:00:00Z\""},
      {{"--now", "1969-12-31T23:59:59Z"},
       "pumpkin-orbit: --now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"1969-12-31T23:59:59Z\""},
      // A control character is shown, not printed, so the message stays one line.
      {{"--frames", "1\n2"},
       R"(pumpkin-orbit: --frames needs a whole number of frames, got "1\x0A2")"},
      {{"--screenshot", "abc"},
       "pumpkin-orbit: --screenshot needs FRAME:PATH with FRAME a whole number and PATH a file, "
       "got \"abc\""},
      {{"--screenshot", "12:"},
       "pumpkin-orbit: --screenshot needs FRAME:PATH with FRAME a whole number and PATH a file, "
       "got \"12:\""},
      {{"--screenshot", "-1:a.png"},
       "pumpkin-orbit: --screenshot needs FRAME:PATH with FRAME a whole number and PATH a file, "
       "got \"-1:a.png\""},
      {{"--screenshot", ":a.png"},
       "pumpkin-orbit: --screenshot needs FRAME:PATH with FRAME a whole number and PATH a file, "
       "got \":a.png\""},
      {{"--ads", "fast"},
       R"(pumpkin-orbit: --ads needs one of ok, fail-load, fail-show, slow, got "fast")"},
      {{"--ads", "OK"},
       R"(pumpkin-orbit: --ads needs one of ok, fail-load, fail-show, slow, got "OK")"},
      {{"--ads"}, "pumpkin-orbit: --ads needs one of ok, fail-load, fail-show, slow"},
      {{"--input="}, R"(pumpkin-orbit: --input needs a file name, got "")"},
      {{"--data-dir="}, R"(pumpkin-orbit: --data-dir needs a folder, got "")"},
      {{"--record"}, "pumpkin-orbit: --record needs a file name"},
      {{"--headless=yes"}, R"(pumpkin-orbit: --headless takes no value, got "yes")"},
      {{"--bogus"}, R"(pumpkin-orbit: unknown flag "--bogus" (see --help))"},
      {{"--bogus=3"}, R"(pumpkin-orbit: unknown flag "--bogus" (see --help))"},
      {{"-headless"}, R"(pumpkin-orbit: unknown flag "-headless" (see --help))"},
      {{"-x"}, R"(pumpkin-orbit: unknown flag "-x" (see --help))"},
      // One-letter flags do not bundle.
      {{"-hV"}, R"(pumpkin-orbit: unknown flag "-hV" (see --help))"},
      {{"--h"}, R"(pumpkin-orbit: unknown flag "--h" (see --help))"},
      {{"--help=yes"}, R"(pumpkin-orbit: --help takes no value, got "yes")"},
      {{"-"}, R"(pumpkin-orbit: unexpected argument "-" (see --help))"},
      {{"run.txt"}, R"(pumpkin-orbit: unexpected argument "run.txt" (see --help))"},
      // The game takes no operands: after "--", flags and words alike are stray.
      {{"--", "run.txt"},
       R"(pumpkin-orbit: unexpected argument "run.txt" after "--" (see --help))"},
      {{"--headless", "--", "--frames", "5"},
       R"(pumpkin-orbit: unexpected argument "--frames" after "--" (see --help))"},
      {{"--", "--help"}, R"(pumpkin-orbit: unexpected argument "--help" after "--" (see --help))"},
      {{"--", "--"}, R"(pumpkin-orbit: unexpected argument "--" after "--" (see --help))"},
      // "--" is never a value.
      {{"--input", "--"}, "pumpkin-orbit: --input needs a file name"},
      // The first fault is the one reported.
      {{"--frames", "0", "--bogus"}, R"(pumpkin-orbit: --frames needs at least 1 frame, got "0")"},
      {{"--headless", "--record", "r.txt"},
       "pumpkin-orbit: --record records a run in a window; it cannot be used with --headless"},
      {{"--autoplay", "--autoplay-reaction", "49"},
       R"(pumpkin-orbit: --autoplay-reaction needs a whole number of milliseconds from 50 to 2000, got "49")"},
      {{"--autoplay", "--autoplay-reaction", "2001"},
       R"(pumpkin-orbit: --autoplay-reaction needs a whole number of milliseconds from 50 to 2000, got "2001")"},
      {{"--balance", "0"},
       R"(pumpkin-orbit: --balance needs a whole number of runs from 1 to 100000, got "0")"},
      {{"--balance", "100001"},
       R"(pumpkin-orbit: --balance needs a whole number of runs from 1 to 100000, got "100001")"},
      {{"--balance", "5", "--frames", "9"},
       "pumpkin-orbit: --balance plays runs of its own; it cannot be used with --frames"},
      {{"--balance", "5", "--autoplay"},
       "pumpkin-orbit: --balance plays runs of its own; it cannot be used with --autoplay"},
      {{"--balance", "5", "--events", "e.jsonl"},
       "pumpkin-orbit: --balance plays runs of its own; it cannot be used with --events"},
      {{"--json"},
       "pumpkin-orbit: --json is the form of the --balance table; it needs --balance N"},
      {{"--autoplay-reaction", "300"},
       "pumpkin-orbit: --autoplay-reaction needs --autoplay or --balance N"},
      {{"--autoplay-records"}, "pumpkin-orbit: --autoplay-records needs --autoplay"},
      {{"--autoplay", "--input", "s.txt"},
       "pumpkin-orbit: --autoplay plays by itself; it cannot be used with --input"},
      {{"--autoplay", "--record", "r.txt"},
       "pumpkin-orbit: --record records a player; it cannot be used with --autoplay"},
  };
  for (const BadCase& test : cases) {
    SCOPED_TRACE(describe(test.arguments));
    const ParseResult<CommandLine> result = parse(test.arguments);
    // A row that parses by mistake must stop here, because the next line reads an error that would
    // not exist.
    ASSERT_FALSE(result.ok());
    // Equality, not a search for a part: a second line or a second reported fault would also fail.
    EXPECT_EQ(result.error(), test.error);
  }
}

// Help and version outrank every fault in these rows, including bad values and unknown flags
// before or after them. When both are asked for, help wins even if it stands second, as in
// {"--version", "-h"}.
TEST(CommandLine, HelpAndVersionAnswerWhereverTheyStandWhateverElseIsAsked) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool help;
    bool version;
  };
  const std::vector<Case> cases = {
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"--version"}, false, true},
      {{"-V"}, false, true},
      {{"--help", "--frames", "0"}, true, false},
      {{"--frames", "abc", "-h"}, true, false},
      {{"--bogus", "stray", "--help"}, true, false},
      // A flag is never taken as the value of the one before it.
      {{"--input", "--help"}, true, false},
      {{"--seed", "-h"}, true, false},
      {{"--frames", "-V"}, false, true},
      {{"-V", "--now", "9999-12-31T23:00:00Z"}, false, true},
      {{"--version", "-h"}, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(describe(test.arguments));
    const ParseResult<CommandLine> result = parse(test.arguments);
    ASSERT_TRUE(result.ok()) << result.error();
    // No default folders are filled in here, unlike in the test of accepted flags. The answer
    // carries only the request, so nothing read from the other arguments or from the environment
    // may remain in it.
    CommandLine expected;
    expected.help = test.help;
    expected.version = test.version;
    EXPECT_EQ(result.value(), expected);
  }
  // Only a flag of its own asks: a value spelled like one is just a value.
  const ParseResult<CommandLine> value = parse({"--input=--help"});
  // The `=` form makes "--help" the value of --input, whereas {"--input", "--help"} in the table
  // above asks for help.
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_FALSE(value.value().help);
  EXPECT_EQ(value.value().input_file, "--help");
}

// Each folder is looked for separately: its own XDG variable first, then the usual place under the
// home folder. An empty string stands for a variable that gives no folder.
TEST(CommandLine, DataAndLogFoldersFollowTheXdgFoldersThenHome) {
  struct Case {
    // The rows fill this by position: data folder, state folder, home. Reordering the fields of
    // CommandLineEnvironment would silently change what the rows mean.
    CommandLineEnvironment environment;
    std::filesystem::path data;
    std::filesystem::path log;
  };
  const std::vector<Case> cases = {
      {{"/xdg/data", "/xdg/state", "/home/player"},
       "/xdg/data/pumpkin-orbit",
       "/xdg/state/pumpkin-orbit"},
      {{"", "", "/home/player"},
       "/home/player/.local/share/pumpkin-orbit",
       "/home/player/.local/state/pumpkin-orbit"},
      // The XDG rules say a relative folder is invalid and must be ignored.
      {{"relative/data", "relative/state", "/home/player"},
       "/home/player/.local/share/pumpkin-orbit",
       "/home/player/.local/state/pumpkin-orbit"},
      {{"/xdg/data", "/xdg/state", ""}, "/xdg/data/pumpkin-orbit", "/xdg/state/pumpkin-orbit"},
      // With no state folder to be found, the log stays beside the data.
      {{"/xdg/data", "", ""}, "/xdg/data/pumpkin-orbit", "/xdg/data/pumpkin-orbit"},
  };
  for (const Case& test : cases) {
    // The environment is what differs between rows, as the arguments are empty throughout, so the
    // trace prints its three folders.
    SCOPED_TRACE(test.environment.xdg_data_home + " | " + test.environment.xdg_state_home + " | " +
                 test.environment.home);
    const ParseResult<CommandLine> result = parse({}, test.environment);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().data_dir, test.data);
    EXPECT_EQ(result.value().log_dir, test.log);
  }
}

// A missing data folder is an error for a run, even a headless one, but it must not stand in the
// way of help or version.
TEST(CommandLine, WithoutAnyHomeFolderOnlyAnExplicitDataDirWill) {
  // All fields are empty, so neither the XDG folders, the home folder nor an app folder can supply
  // an answer.
  const CommandLineEnvironment nowhere{};
  const ParseResult<CommandLine> missing = parse({"--headless"}, nowhere);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "pumpkin-orbit: cannot find a folder for saved data (neither XDG_DATA_HOME nor HOME "
            "is set); give one with --data-dir DIR");

  // The explicit folder removes the need for any default, and the log goes along with it instead
  // of failing for want of a state folder.
  const ParseResult<CommandLine> given = parse({"--data-dir", "/saves"}, nowhere);
  ASSERT_TRUE(given.ok()) << given.error();
  EXPECT_EQ(given.value().data_dir, "/saves");
  EXPECT_EQ(given.value().log_dir, "/saves");

  // Asking for help must work on any machine.
  EXPECT_TRUE(parse({"--help"}, nowhere).ok());
  // Only success is checked: these requests are answered before a data folder is required.
  EXPECT_TRUE(parse({"--version"}, nowhere).ok());
}

// Restores the variables the process environment test changes.
class ProcessEnvironmentTest : public testing::Test {
 protected:
  // Runs before the test body changes anything. Absent and empty are kept apart, nullopt against
  // an empty string, so that TearDown can restore either exactly.
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied into a string because the pointer from getenv may stop being valid
      // once setenv or unsetenv runs.
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    // The test framework calls this even when an ASSERT ended the body early, so the made-up
    // folders do not leak into later tests in the same process.
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that was absent must be removed again; setting it to an empty string would
        // leave it present.
        unsetenv(name.c_str());
      }
    }
  }

 private:
  // Name and earlier value of each variable; no value means it was not set. The fixture object is
  // made anew for each test, so the list starts empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Covers the overload that takes argc and argv and reads the real environment, which the other
// tests bypass by passing their own.
TEST_F(ProcessEnvironmentTest, MainArgumentsAreReadAgainstTheRealEnvironment) {
  setenv("XDG_DATA_HOME", "/from/env", 1);
  setenv("XDG_STATE_HOME", "/state/env", 1);
  setenv("HOME", "/home/env", 1);
  // The first entry is the program name and must be skipped, not reported as a stray argument.
  const char* argv[] = {"pumpkin-orbit", "--headless", "--frames=3"};
  ParseResult<CommandLine> result = parse_command_line(3, argv);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value().headless);
  EXPECT_EQ(result.value().frames, 3);
  EXPECT_EQ(result.value().data_dir, "/from/env/pumpkin-orbit");
  EXPECT_EQ(result.value().log_dir, "/state/env/pumpkin-orbit");

  // With both XDG variables gone, HOME is still /home/env from above, so the second parse has to
  // fall back to the folders under it. This also shows that the environment is read again at each
  // call.
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_STATE_HOME");
  // A count of 1 over the same array leaves only the program name, so the flags behind it are not
  // read.
  result = parse_command_line(1, argv);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().data_dir, "/home/env/.local/share/pumpkin-orbit");
  EXPECT_EQ(result.value().log_dir, "/home/env/.local/state/pumpkin-orbit");
}

TEST(CommandLine, HeadlessDefaultsAreTheDocumentedOnes) {
  EXPECT_EQ(kDefaultHeadlessSeed, 1u);
  // Ties the constant to its written form, which the help test also looks for; changing one
  // without the other fails a test.
  EXPECT_EQ(std::optional(kDefaultHeadlessNow), parse_utc_time("2026-10-31T20:00:00Z"));
  EXPECT_EQ(kUsageExitCode, 2);
}

// Each entry is looked for as an exact piece of the text, spacing included. "  quit " has two
// spaces in front, so the script command "FRAME quit" cannot satisfy the search meant for the
// event.
TEST(CommandLine, HelpListsEveryFlagCommandAndEventWithinEightyColumns) {
  const std::string help = help_text();
  for (std::string_view word : {"--headless",
                                "--frames N",
                                "--seed N",
                                "--input FILE",
                                "--events FILE",
                                "--screenshot FRAME:PATH",
                                "--data-dir DIR",
                                "--now YYYY-MM-DDTHH:MM:SSZ",
                                "--record FILE",
                                "--fullscreen",
                                "--windowed",
                                "--uncapped",
                                "--signed-out",
                                "--show-fps",
                                "--test-aids",
                                "-h, --help",
                                "-V, --version",
                                "FRAME key NAME",
                                "FRAME press NAME",
                                "FRAME tap X Y",
                                "FRAME drag X0 Y0 X1 Y1 N",
                                "FRAME clock MINUTES",
                                "FRAME quit",
                                "seed N",
                                "now YYYY-MM-DDTHH:MM:SSZ",
                                "scene_loaded  {index}",
                                "log           {text}",
                                "pref_set      {key, value}",
                                "steer         {state, stop}",
                                "spawn         {template, lane, wave, seconds}",
                                "death         {seconds, hazard_template}",
                                "result_saved  {last, best}",
                                "continue_offer ",
                                "  quit ",
                                "2026-10-31T20:00:00Z",
                                "~/.local/share/pumpkin-orbit",
                                "~/.local/state/pumpkin-orbit",
                                "pumpkin-orbit.lock",
                                "SDL_GAMECONTROLLERCONFIG",
                                "F11, Alt+Enter",
                                "Tab, Shift+Tab",
                                "pad east (B/Circle)",
                                "pad Start"}) {
    // EXPECT lets the loop go on, so one run names all the missing entries.
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    // getline has already removed the newline, so 80 is the visible limit. The size is counted in
    // bytes, which means a character outside ASCII takes up more than one of them.
    EXPECT_LE(line.size(), 80u) << line;
    // The check for an empty line comes first because back() must not be called on an empty
    // string; blank lines are therefore allowed.
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing space: " << line;
  }
}

TEST(CommandLine, VersionNamesTheProgramItsVersionAndItsLicence) {
  const std::string version = version_text();
  // The space belongs to the check: a longer name that merely begins with "pumpkin-orbit" would
  // not pass.
  ASSERT_TRUE(version.starts_with("pumpkin-orbit "));
  // Something has to follow the name and its space, though the version itself is not pinned, so a
  // release does not break the test.
  EXPECT_GT(version.size(), std::string_view("pumpkin-orbit ").size());
  EXPECT_EQ(version.find('\n'), std::string::npos);
  EXPECT_EQ(version_answer(),
            version + "\nCopyright (C) 2026 the Pumpkin Orbit developers. License: MIT.\n");
}

}  // namespace
}  // namespace po
