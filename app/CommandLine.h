#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ParseResult.h"
#include "platform/HouseAdMode.h"

namespace po {

struct ScreenshotRequest {
  std::int64_t frame = 0;
  std::filesystem::path path;

  friend bool operator==(const ScreenshotRequest&, const ScreenshotRequest&) = default;
};

// What `pumpkin-orbit` was asked to do. An unset optional means the flag was not given: the
// caller picks the default that fits the mode (see the constants below).
struct CommandLine {
  bool headless = false;
  // Quit after this many frames (>= 1).
  std::optional<std::int64_t> frames;
  // The gameplay random source's seed; the cosmetic source's is derived from it.
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> input_file;
  std::optional<std::filesystem::path> events_file;
  // In the order given; the same frame may be asked for more than once.
  std::vector<ScreenshotRequest> screenshots;
  // Always set: --data-dir, or the XDG default.
  std::filesystem::path data_dir;
  // Always set: where the debug log goes; the data folder with --data-dir, otherwise the XDG
  // state folder (the data folder when there is none).
  std::filesystem::path log_dir;
  // Always set: where settings.toml lives; --config-dir, else the data folder with --data-dir or
  // headless (a headless run's settings are the data folder's, so its pictures follow from what
  // it is given), else the XDG config folder (the data folder when there is none).
  std::filesystem::path config_dir;
  // The UTC wall clock at the first frame.
  std::optional<std::chrono::sys_seconds> now;
  // Windowed only: where to write the player's inputs as a script.
  std::optional<std::filesystem::path> record_file;
  // Write the run history to this file as CSV and exit, without starting the game.
  std::optional<std::filesystem::path> export_history;
  // --fullscreen (true) or --windowed (false), the last one given; unset starts in a window.
  std::optional<bool> fullscreen;
  // A windowed run goes as fast as it can instead of 60 frames a second.
  bool uncapped = false;
  // Start without signing in to the game service, to see the game as a signed-out player does.
  bool signed_out = false;
  // --language: the texts' language for this run, over the stored and the system's choice.
  std::optional<std::string> language;
  // --ads: how the game's rewarded advertisements behave (for scripts and tests).
  HouseAdMode ads = HouseAdMode::kOk;
  // Show the frame rate in a corner of the play scene.
  bool show_fps = false;
  // Put the test aids in the scenes: R reloads the scene, and the start scene writes test values
  // into the store.
  bool test_aids = false;
  // The start scene's demo after its idle time in a headless or scripted run too (a player's
  // own windowed run always has it).
  bool attract = false;
  // The autopilot plays real runs, from the start scene on, one after another.
  bool autoplay = false;
  // The autopilot's reaction time in milliseconds (--autoplay and --balance; default
  // kDefaultReactionMs).
  std::optional<int> autoplay_reaction_ms;
  // Autoplayed runs count like a player's: their coins, records and posts are kept.
  bool autoplay_records = false;
  // Play this many headless autoplayed runs, from --seed on, and print the balance table.
  std::optional<int> balance_runs;
  // The balance table as JSON.
  bool json = false;
  bool help = false;
  bool version = false;

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Headless runs must repeat exactly, so they never take a seed or a time from the machine.
inline constexpr std::uint64_t kDefaultHeadlessSeed = 1;
inline constexpr std::chrono::sys_seconds kDefaultHeadlessNow{
    std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + std::chrono::hours{20}};

// The autopilot's reaction time unless --autoplay-reaction says otherwise, and the range it
// may be given in.
inline constexpr int kDefaultReactionMs = 300;
inline constexpr int kMinReactionMs = 50;
inline constexpr int kMaxReactionMs = 2000;
// The most runs --balance plays.
inline constexpr int kMaxBalanceRuns = 100000;
// A window's own play shows the demo after this many seconds without input.
inline constexpr double kAttractSeconds = 20;

// The exit code for a command line (or input given on it) the program refuses.
inline constexpr int kUsageExitCode = 2;

// The parts of the process environment the command line depends on; empty means unset.
struct CommandLineEnvironment {
  std::string xdg_data_home;
  std::string xdg_state_home;
  std::string home;
  std::string xdg_config_home{};
  // The one folder the system gives the game for all its files (a phone's: system_app_folder()
  // in app/Target.h); empty on the desktop. An absolute one holds the data, the log and the
  // settings, and the XDG variables are not read.
  std::filesystem::path app_folder{};

  // Reads XDG_DATA_HOME, XDG_STATE_HOME, HOME and XDG_CONFIG_HOME, falling back to the password
  // database for a missing HOME, and asks the build's target for its app folder.
  static CommandLineEnvironment from_process();
};

// The app folder when there is one. Otherwise `$XDG_DATA_HOME/pumpkin-orbit`, or
// `$HOME/.local/share/pumpkin-orbit` when XDG_DATA_HOME is unset, empty or relative (the XDG
// rules say to ignore a relative one); empty when neither gives a folder.
std::filesystem::path default_data_dir(const CommandLineEnvironment& environment);
// The app folder, else `$XDG_STATE_HOME/pumpkin-orbit`, or `$HOME/.local/state/pumpkin-orbit`,
// by the same rules.
std::filesystem::path default_log_dir(const CommandLineEnvironment& environment);
// The app folder, else `$XDG_CONFIG_HOME/pumpkin-orbit`, or `$HOME/.config/pumpkin-orbit`, by the
// same rules.
std::filesystem::path default_config_dir(const CommandLineEnvironment& environment);

// `arguments` excludes the program name. Errors are one line, ready to print, such as
// `pumpkin-orbit: --frames needs a whole number of frames, got "abc"`; exit with kUsageExitCode.
// -h/--help and -V/--version anywhere before "--" give a command line with only that set.
ParseResult<CommandLine> parse_command_line(std::span<const std::string_view> arguments,
                                            const CommandLineEnvironment& environment);
// The same for main()'s arguments and the real environment.
ParseResult<CommandLine> parse_command_line(int argc, const char* const* argv);

// Every flag, the input-script format and every event of the event log.
std::string help_text();
// `pumpkin-orbit <version>`, one line.
std::string version_text();
// What --version prints: that line, then the copyright and licence line.
std::string version_answer();

}  // namespace po
