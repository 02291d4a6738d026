/*
 * Turns the program's arguments into a CommandLine, or into an error that names the program, and
 * writes the help and version texts. A table holds one row per flag, with its names, its wording
 * and a function that checks and stores the value; the parser and the help both work from that
 * table. Parsing looks for help and version first, then reads the flags from left to right, fills
 * in the folders that were not given, and only then refuses flags that do not go together. The
 * environment is collected in one place and handed in, so the main parser depends on its
 * parameters alone.
 */
#include "app/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "app/InputScript.h"
#include "app/Target.h"
#include "engine/KeyNames.h"

// CMake defines this for the app library; a standalone build of this file gets a placeholder.
#ifndef PO_VERSION
#define PO_VERSION "0.0.0-dev"
#endif

namespace po {

namespace {

// Besides opening error messages and the version line, this is the last part of the default
// folders, so a change would make the game look for its saved data elsewhere. The help spells the
// name out by itself.
constexpr std::string_view kProgram = "pumpkin-orbit";
// Numbers are parsed as unsigned 64-bit, but frames are stored signed. Comparing with this before
// the cast refuses 9223372036854775808, which would otherwise come out negative.
constexpr std::uint64_t kMaxFrame = std::numeric_limits<std::int64_t>::max();

// One flag of the command line. To add a flag, add a field to CommandLine and a row to kFlags:
// parsing, the `--flag=value` form and the help text all follow from the row.
struct FlagDef {
  // The long form with its dashes, exactly as typed; error messages start with it too.
  std::string_view name;
  // The one-letter form, such as "-h", or empty.
  std::string_view short_name;
  // Empty for a switch; otherwise the placeholder shown in the help, such as "N" or "FILE".
  std::string_view value_name;
  // What a value must be, completing "--flag needs ...".
  std::string_view needs;
  // One sentence for the help, which wraps it.
  std::string_view help;
  // Stores the value (empty for a switch); returns an error without the program prefix, or
  // nothing.
  std::optional<std::string> (*apply)(const FlagDef& flag, std::string_view value,
                                      CommandLine& command_line);
};

// The row's `needs` text is worded to fit in the middle, as in "--frames needs a whole number of
// frames, got" and then the refused value.
std::string bad_value(const FlagDef& flag, std::string_view value) {
  return std::string(flag.name) + " needs " + std::string(flag.needs) + ", got " + quoted(value);
}

// Shared by the flags that take one file name. Only an empty name is refused here, which
// "--events=" or an empty argument gives; whether the file can be opened is not asked at this
// point.
std::optional<std::string> store_path(std::string_view value,
                                      std::optional<std::filesystem::path>& field,
                                      const FlagDef& flag) {
  if (value.empty()) {
    return bad_value(flag, value);
  }
  field = std::filesystem::path(value);
  return std::nullopt;
}

// The help lists the rows in this order, and a lookup takes the first match, so names must stay
// unique. The functions capture nothing, which lets them convert to the plain function pointer in
// the row. Given twice, a flag that takes a value keeps the last one, except --screenshot, which
// collects them.
constexpr std::array kFlags = {
    FlagDef{"--headless", "", "", "",
            "run without a window: software rendering, no sound, fixed step",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.headless = true;
              return std::nullopt;
            }},
    FlagDef{"--frames", "", "N", "a whole number of frames", "quit after N frames (N >= 1)",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              const std::optional<std::uint64_t> frames = parse_whole_number(value);
              // The upper bound comes before the cast to a signed number further down.
              if (!frames || *frames > kMaxFrame) {
                return bad_value(flag, value);
              }
              // Zero gets a message of its own, since it is a whole number and the usual wording
              // would ask for what was already given.
              if (*frames == 0) {
                return std::string(flag.name) + " needs at least 1 frame, got " + quoted(value);
              }
              c.frames = static_cast<std::int64_t>(*frames);
              return std::nullopt;
            }},
    FlagDef{"--seed", "", "N", "a whole number from 0 to 18446744073709551615",
            "seed of the gameplay random source; the cosmetic one is derived "
            "from it (default: 1 headless or with --input, taken from the clock "
            "in a window)",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              // The whole unsigned 64-bit range is allowed, 0 included, so the only check needed
              // is whether a number was read at all.
              c.seed = parse_whole_number(value);
              if (!c.seed) {
                return bad_value(flag, value);
              }
              return std::nullopt;
            }},
    FlagDef{"--input", "", "FILE", "a file name", "play the input script FILE (format below)",
            [](const FlagDef& flag, std::string_view value, CommandLine& c) {
              return store_path(value, c.input_file, flag);
            }},
    FlagDef{"--events", "", "FILE", "a file name",
            "write the event log to FILE as JSON Lines (events below); FILE may not be one "
            "of the game's own files (below)",
            [](const FlagDef& flag, std::string_view value, CommandLine& c) {
              return store_path(value, c.events_file, flag);
            }},
    FlagDef{"--screenshot", "", "FRAME:PATH",
            "FRAME:PATH with FRAME a whole number and PATH a file",
            "write a PNG of frame FRAME (from 0) to PATH; may be repeated; a picture that "
            "cannot be written, or whose frame the run never reaches, makes the exit status 1",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              // Split at the first colon: the frame has none, a path may.
              const std::size_t colon = value.find(':');
              // "120:shots/a:b.png" means frame 120 and the path shots/a:b.png. Text without a
              // colon, or with nothing after it, is refused before either part is used.
              if (colon == std::string_view::npos || colon + 1 == value.size()) {
                return bad_value(flag, value);
              }
              const std::optional<std::uint64_t> frame = parse_whole_number(value.substr(0, colon));
              if (!frame || *frame > kMaxFrame) {
                return bad_value(flag, value);
              }
              // Added to the list rather than replacing an entry, so the pictures stay in the
              // order they were asked for, which need not be frame order.
              c.screenshots.push_back({static_cast<std::int64_t>(*frame),
                                       std::filesystem::path(value.substr(colon + 1))});
              return std::nullopt;
            }},
    FlagDef{"--data-dir", "", "DIR", "a folder",
            "keep saved data and the debug log in DIR (default: the data in "
            "$XDG_DATA_HOME/pumpkin-orbit, or ~/.local/share/pumpkin-orbit when XDG_DATA_HOME "
            "is unset, and the log as Files below says); a folder the game makes is private "
            "(0700), an existing one keeps its mode; one running game at a time may use it",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              // parse_command_line reads an empty folder as "not given" and puts the default in
              // its place, so an empty value has to be refused here.
              if (value.empty()) {
                return bad_value(flag, value);
              }
              c.data_dir = std::filesystem::path(value);
              // The log moves along with the data. Its own default lies in a different folder, and
              // parse_command_line uses that one only when no data folder was given.
              c.log_dir = c.data_dir;
              return std::nullopt;
            }},
    FlagDef{"--config-dir", "", "DIR", "a folder",
            "keep settings.toml (the settings screen's choices) in DIR (default: the data "
            "folder with --data-dir or --headless, else $XDG_CONFIG_HOME/pumpkin-orbit, or "
            "~/.config/pumpkin-orbit when XDG_CONFIG_HOME is unset)",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              // Refused for the same reason as an empty data folder: empty means "not given" later
              // on.
              if (value.empty()) {
                return bad_value(flag, value);
              }
              c.config_dir = std::filesystem::path(value);
              return std::nullopt;
            }},
    FlagDef{"--now", "", "YYYY-MM-DDTHH:MM:SSZ", "a UTC time like 2026-10-31T20:00:00Z",
            "the UTC wall clock at the first frame, from 1970-01-01T00:00:00Z to "
            "2199-12-31T23:59:59Z; it then moves with game time and stops at the latest "
            "(default: 2026-10-31T20:00:00Z headless or with --input, the real clock in a "
            "window)",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              c.now = parse_utc_time(value);
              // Two refusals follow one another because they say different things: text that is no
              // UTC time gets the expected form, and a proper time outside the clock's range gets
              // the range.
              if (!c.now) {
                return bad_value(flag, value);
              }
              if (!in_clock_range(*c.now)) {
                return std::string(flag.name) + " must be " + clock_range_text() + ", got " +
                       quoted(value);
              }
              return std::nullopt;
            }},
    FlagDef{"--record", "", "FILE", "a file name",
            "in a window, write the player's inputs to FILE as an input script "
            "that replays the same run headless, seed and start time included; FILE may not "
            "be one of the game's own files",
            [](const FlagDef& flag, std::string_view value, CommandLine& c) {
              return store_path(value, c.record_file, flag);
            }},
    FlagDef{"--export-history", "", "FILE", "a file name",
            "write every finished run kept in the data folder to FILE as CSV (a header row, "
            "then one row per run, oldest first: UTC date, seconds, wave, hazard, coins, head, "
            "continued) and exit without starting the game; FILE may not be one of the game's "
            "own files",
            [](const FlagDef& flag, std::string_view value, CommandLine& c) {
              return store_path(value, c.export_history, flag);
            }},
    FlagDef{"--fullscreen", "", "", "", "start fullscreen",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.fullscreen = true;
              return std::nullopt;
            }},
    FlagDef{"--windowed", "", "", "", "start in a window",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              // Writes the same field as --fullscreen, so of the two the one further right on the
              // command line wins.
              c.fullscreen = false;
              return std::nullopt;
            }},
    FlagDef{"--uncapped", "", "", "",
            "in a window, run as fast as possible instead of 60 frames a second",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.uncapped = true;
              return std::nullopt;
            }},
    FlagDef{"--signed-out", "", "", "",
            "start without signing in to the game service: no scores or unlocks are posted and "
            "its screens stay shut",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.signed_out = true;
              return std::nullopt;
            }},
    FlagDef{
        "--language", "", "CODE", "a language code such as de",
        "show the texts in language CODE: en, de, fr, es, it, pt, pl or ru (default: the "
        "settings screen's choice, else the system's from LANGUAGE, LC_ALL, LC_MESSAGES or "
        "LANG, else English; headless runs start in English); an unknown language shows English",
        [](const FlagDef& flag, std::string_view value,
           CommandLine& c) -> std::optional<std::string> {
          if (value.empty()) {
            return bad_value(flag, value);
          }
          // The code is stored as given, without a check against the known languages, so an
          // unknown one is no command-line error.
          c.language = std::string(value);
          return std::nullopt;
        }},
    FlagDef{"--ads", "", "MODE", "one of ok, fail-load, fail-show, slow",
            "how the rewarded advertisements (the game's own, shown full screen) behave: ok (each "
            "loads in 1 s of game time; the reward comes after its 5 s countdown), fail-load "
            "(none ever loads, so none is offered), fail-show (each loads, then fails as it is "
            "shown), slow (each takes 6 s to load); default ok",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              // The words must match exactly, upper and lower case included. They also stand in
              // this row's `needs` and help texts, so a new mode has to be added there as well.
              if (value == "ok") {
                c.ads = HouseAdMode::kOk;
              } else if (value == "fail-load") {
                c.ads = HouseAdMode::kFailLoad;
              } else if (value == "fail-show") {
                c.ads = HouseAdMode::kFailShow;
              } else if (value == "slow") {
                c.ads = HouseAdMode::kSlow;
              } else {
                return bad_value(flag, value);
              }
              return std::nullopt;
            }},
    FlagDef{"--show-fps", "", "", "", "show the frame rate in a corner of the play scene",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.show_fps = true;
              return std::nullopt;
            }},
    FlagDef{"--test-aids", "", "", "",
            "add the test aids: R reloads the current scene, and the start scene overwrites the "
            "store with test values (750 coins, level-1 power-ups, no best time, only the first "
            "head)",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.test_aids = true;
              return std::nullopt;
            }},
    FlagDef{"--attract", "", "", "",
            "play the start scene's demo after 20 s without input in a headless, scripted or "
            "recorded run too (a player's own run in a window does)",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.attract = true;
              return std::nullopt;
            }},
    FlagDef{"--autoplay", "", "", "",
            "the autopilot plays real runs one after another, from the start scene on, headless "
            "or in a window; they leave no trace in the store, the run history or the game service "
            "unless "
            "--autoplay-records is given",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.autoplay = true;
              return std::nullopt;
            }},
    FlagDef{"--autoplay-reaction", "", "MS", "a whole number of milliseconds from 50 to 2000",
            "the autopilot's reaction time for --autoplay and --balance: it looks at the screen "
            "every MS milliseconds or so (default 300)",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              const std::optional<std::uint64_t> ms = parse_whole_number(value);
              // The limits also stand as plain figures in the text of this row, so a change of the
              // constants must be carried over to it. They are checked before the number is
              // narrowed to int.
              if (!ms || *ms < kMinReactionMs || *ms > kMaxReactionMs) {
                return bad_value(flag, value);
              }
              c.autoplay_reaction_ms = static_cast<int>(*ms);
              return std::nullopt;
            }},
    FlagDef{"--autoplay-records", "", "", "",
            "with --autoplay, the runs count like a player's: coins, best times, heads and "
            "posts to the game service are kept",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              // Stored without asking for --autoplay, which may still follow on the command line;
              // refuse_combinations checks the pair once everything has been read.
              c.autoplay_records = true;
              return std::nullopt;
            }},
    FlagDef{"--balance", "", "N", "a whole number of runs from 1 to 100000",
            "play N headless autoplayed runs, each from a fresh store, with the seeds from --seed "
            "(default 1) on, and print the balance table (below); nothing is stored",
            [](const FlagDef& flag, std::string_view value,
               CommandLine& c) -> std::optional<std::string> {
              const std::optional<std::uint64_t> runs = parse_whole_number(value);
              // Here too the bounds come before the cast to int, and the upper one is repeated as
              // a figure in the row's text. Zero runs are refused, so a stored count is at least
              // 1.
              if (!runs || *runs < 1 || *runs > kMaxBalanceRuns) {
                return bad_value(flag, value);
              }
              c.balance_runs = static_cast<int>(*runs);
              return std::nullopt;
            }},
    FlagDef{"--json", "", "", "", "with --balance, print the table as one JSON object",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.json = true;
              return std::nullopt;
            }},
    FlagDef{"--help", "-h", "", "", "show this help and exit",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.help = true;
              return std::nullopt;
            }},
    FlagDef{"--version", "-V", "", "", "show the version and exit",
            [](const FlagDef&, std::string_view, CommandLine& c) -> std::optional<std::string> {
              c.version = true;
              return std::nullopt;
            }},
};

// One event of the event log: its name and its fields, in the order they are written. To add an
// event, add a row here; the help lists it from this table.
struct EventDoc {
  std::string_view name;
  // Separated by commas and without braces, which help_text adds; empty for an event with no
  // fields of its own.
  std::string_view fields;
  std::string_view meaning;
};

// Only the help reads this table, so when an event or its fields change, its row must be changed
// by hand.
constexpr std::array kEvents = {
    EventDoc{"scene_loaded", "index", "a scene was loaded by its index"},
    EventDoc{"language", "code",
             "the language the texts are shown in, at start and whenever it changes"},
    EventDoc{"log", "text", "a line the game wrote to its debug log, word for word"},
    EventDoc{"pref_set", "key, value", "a value was written to the preference store"},
    EventDoc{"steer", "state, stop", "the rotor's direction or its stop flag changed"},
    EventDoc{"spawn", "template, lane, wave, seconds",
             "the spawner dropped the template named in lane 0-4 during wave index 4-12"},
    EventDoc{"second", "seconds", "the survival timer counted another whole second"},
    EventDoc{"best", "seconds", "the best time was stored"},
    EventDoc{"leaderboard", "score", "a score was posted to the leaderboard"},
    EventDoc{"achievement_unlock", "name, id, progress",
             "progress (100 unlocks) was reported for an achievement"},
    EventDoc{"achievement_increment", "name, id, steps",
             "steps were added to an incremental achievement"},
    EventDoc{"death", "seconds, hazard_template", "a hazard killed the head"},
    EventDoc{"pickup", "template", "the head took a pickup"},
    EventDoc{"power_up", "kind, state", "a power-up (bomb, star, snow) started, thinned or ended"},
    EventDoc{"head_opened", "index", "surviving long enough opened a head"},
    EventDoc{"reveal", "tier, opened", "a head tier was bought; the head it opens is stored"},
    EventDoc{"head_selected", "index", "an open head was chosen as the current head"},
    EventDoc{"continue_offer", "", "the continue panel was offered"},
    EventDoc{"result_saved", "last, best", "the run's result was stored"},
    EventDoc{"history_saved", "seconds, wave",
             "the finished run was kept in the run history, with the wave (1-10) it reached"},
    EventDoc{"coins", "delta, balance", "the coin balance changed by delta to balance"},
    EventDoc{"level_bought", "power_up, level, price",
             "the shop sold level of power_up (bomb, snow, star) for price"},
    EventDoc{"circle", "coins", "the trail closed a full circle, paying coins"},
    EventDoc{"gift", "coins, next_ready",
             "the timed gift's coins were collected; it is ready again at UTC next_ready"},
    EventDoc{"switch", "name, on",
             "a switch turned on or off: sound, vibr (start scene), shake, flashing, reminders "
             "(settings)"},
    EventDoc{"notification", "id, stage, at",
             "a reminder due at UTC time at was scheduled, delivered or cancelled (stage)"},
    EventDoc{"music", "track, playing",
             "a music track (menu, play) started or stopped; told headless too"},
    EventDoc{"setting", "name, value",
             "a volume changed on the settings screen: music or effects, value in percent"},
    EventDoc{"ad", "kind, stage",
             "a rewarded advertisement (continue, coins, spin) was loaded, shown, rewarded or "
             "closed, or failed_load or failed_show"},
    EventDoc{"wheel_spin", "kind",
             "the wheel of fortune began turning: kind free (the free spin) or again (re-spin)"},
    EventDoc{"wheel_stop", "angle, prize",
             "the wheel stopped at angle degrees, winning prize coins"},
    EventDoc{"demo", "state",
             "the start scene's demo run started (start) or is over, its scene gone, as the start "
             "scene loads (end)"},
    EventDoc{"quit", "", "the game is quitting"},
};

// The input-script format, as the help shows it: the commands, then the header lines.
constexpr std::array<std::array<std::string_view, 2>, 6> kScriptCommands = {{
    {"FRAME key NAME", "key down on FRAME, up on FRAME+1; NAME is one of the key names below"},
    {"FRAME press NAME",
     "pointer down on the centre of the active UI object named NAME (the rest of the line), up "
     "on FRAME+1"},
    {"FRAME tap X Y", "pointer down at X Y, up on FRAME+1"},
    {"FRAME drag X0 Y0 X1 Y1 N",
     "pointer down at X0 Y0 on FRAME, then moves in N equal steps (N >= 1) to reach X1 Y1 on "
     "FRAME+N, up there on FRAME+N+1"},
    {"FRAME clock MINUTES",
     "the wall clock jumps forward by MINUTES (>= 0); the jumps may not carry it past "
     "2199-12-31T23:59:59Z"},
    {"FRAME quit", "quit"},
}};
// Kept apart from the commands because these lines carry no frame and the help introduces them
// with a sentence of their own. The count in the type must follow the rows: one row too many does
// not compile, and a count too high puts an empty row into the help.
constexpr std::array<std::array<std::string_view, 2>, 2> kScriptHeaders = {{
    {"seed N", "like --seed"},
    {"now YYYY-MM-DDTHH:MM:SSZ", "like --now"},
}};

// The controls, as the help lists them.
constexpr std::array<std::array<std::string_view, 2>, 10> kBindings = {{
    {"Left/Right, A/D", "steer (turn clockwise / counter-clockwise)"},
    {"Enter, Space", "press the focused button"},
    {"Tab, Shift+Tab, arrows", "move the focus in menus"},
    {"Escape", "back: close a panel, leave a run, quit from the menu"},
    {"F11, Alt+Enter", "fullscreen on or off"},
    {"pad D-pad, left stick", "steer; move the focus in menus"},
    {"pad south (A/Cross)", "press the focused button, or the round button in a run"},
    {"pad east (B/Circle)", "back"},
    {"pad Start", "Play on the start scene, Restart after a run"},
    {"R (with --test-aids)", "reload the current scene"},
}};

// Where descriptions start in the help, and the widest a help line may be.
constexpr std::size_t kHelpColumn = 29;
// Leaves 79 - 29 = 50 characters a line for descriptions. The fixed paragraphs of help_text are
// broken by hand and do not pass through this limit.
constexpr std::size_t kHelpWidth = 79;

// A help row: `left` from column 2, the description word-wrapped from kHelpColumn, starting on
// a line of its own when `left` reaches into that column.
void append_row(std::string& text, std::string_view left, std::string_view description) {
  // The line being built. It goes into `text` only when it is full, or when `left` has to stand
  // alone, or at the end.
  std::string line = "  " + std::string(left);
  std::size_t pos = 0;
  bool line_has_words = false;
  // Jumps over runs of spaces, so doubled ones vanish, and ends the loop when nothing but spaces
  // is left.
  while ((pos = description.find_first_not_of(' ', pos)) != std::string_view::npos) {
    // The last word has no space after it; find then gives npos, which the minimum turns into the
    // end of the text.
    const std::size_t end = std::min(description.find(' ', pos), description.size());
    const std::string_view word = description.substr(pos, end - pos);
    pos = end;
    // The 1 is the space before the word. A line of 73 characters still takes a word of 5 (73 + 1
    // + 5 = 79), but a word of 6 starts a new line. Asked only when the line already has a word,
    // so one longer than the whole column is placed as it is instead of leaving a blank line
    // before it.
    if (line_has_words && line.size() + 1 + word.size() > kHelpWidth) {
      text += line + '\n';
      line.clear();
      line_has_words = false;
    }
    if (line_has_words) {
      line += ' ';
    } else {
      // Reached for the first word of a line. A `left` of 28 characters, indent included, still
      // leaves one blank before the description; from 29 on it goes out alone. The spawn event
      // with its fields takes 47, so its meaning starts on the next line.
      if (line.size() >= kHelpColumn) {
        text += line + '\n';
        line.clear();
      }
      // Pads with spaces up to the column, both after a short `left` and on a continuation line
      // that was just cleared.
      line.resize(kHelpColumn, ' ');
    }
    line += word;
    line_has_words = true;
  }
  // Also writes a row whose description is empty, which then consists of `left` alone.
  text += line + '\n';
}

// Gives a pointer into the constant table, valid for as long as the program runs, or null for an
// unknown name.
const FlagDef* find_flag(std::string_view name) {
  const auto found = std::find_if(kFlags.begin(), kFlags.end(), [&](const FlagDef& flag) {
    // The test for an empty short form matters: without it an empty argument would match the first
    // row that has none.
    return flag.name == name || (!flag.short_name.empty() && flag.short_name == name);
  });
  return found == kFlags.end() ? nullptr : &*found;
}

// Whether `argument` stands for a flag of its own, and so is never taken as a value: a long
// flag, "--" or a one-letter flag.
bool is_flag_word(std::string_view argument) {
  // Any word with two dashes counts, known or not, so a mistyped flag is not swallowed as the
  // value of the one before it.
  if (argument.starts_with("--")) {
    return true;
  }
  // With a single dash only the listed short forms count. "-h" is a flag, while "-5" or
  // "-notes.txt" may be a value, and the flag it is given to decides whether to accept it.
  const FlagDef* flag = find_flag(argument);
  return flag != nullptr && flag->short_name == argument;
}

// Whether the switch `name` (or its one-letter form) is among the options, before any "--".
// Help and version answer wherever they stand, even beside a value that would be refused.
bool asks_for(std::span<const std::string_view> arguments, std::string_view name) {
  // Looked up for the one-letter form. The result is used without a null check, so `name` must be
  // a long name from kFlags.
  const FlagDef* flag = find_flag(name);
  for (const std::string_view argument : arguments) {
    if (argument == "--") {
      return false;
    }
    // Compares the whole argument, so "--help=x" does not count as asking; read_arguments then
    // refuses it, because the flag takes no value.
    if (argument == flag->name || argument == flag->short_name) {
      return true;
    }
  }
  return false;
}

// Reads from left to right, stores each value as it goes and stops at the first error. The fields
// set before an error stay set, so after one the caller must drop the object, as
// parse_command_line does.
std::optional<std::string> read_arguments(std::span<const std::string_view> arguments,
                                          CommandLine& command_line) {
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is refused like any other stray word.
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      return "unexpected argument " + quoted(argument) + (options_ended ? " after \"--\"" : "") +
             " (see --help)";
    }
    if (argument == "--") {
      // The game takes no operands: "--" only ends the options, and anything after it is
      // refused like any other stray word.
      options_ended = true;
      continue;
    }
    const bool long_form = argument.starts_with("--");
    // Only long flags can carry "=value". For the others npos makes the name the whole argument,
    // so "-h=1" is looked up as it stands and is unknown.
    const std::size_t equals = long_form ? argument.find('=') : std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const FlagDef* flag = find_flag(name);
    if (flag == nullptr || (!long_form && flag->short_name != name)) {
      return "unknown flag " + quoted(name) + " (see --help)";
    }
    std::string_view value;
    if (flag->value_name.empty()) {
      // The sign itself is the test, not what follows it, so "--headless=" is refused too.
      if (equals != std::string_view::npos) {
        return std::string(flag->name) + " takes no value, got " +
               quoted(argument.substr(equals + 1));
      }
    } else if (equals != std::string_view::npos) {
      // "--frames=600" gives 600. Nothing after the sign gives an empty value, which is passed on
      // for the flag's own function to judge.
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size() && !is_flag_word(arguments[i + 1])) {
      // A following flag is not taken as the value: "--input --headless" is a forgotten file
      // name, far more often than a file called "--headless" (which --input=--headless reaches).
      value = arguments[++i];
    } else {
      // Either the arguments have run out or the next word is a flag; with no value to quote, the
      // message ends after what is needed.
      return std::string(flag->name) + " needs " + std::string(flag->needs);
    }
    // The value is only a view into the arguments, so an apply function must copy what it keeps.
    if (std::optional<std::string> error = flag->apply(*flag, value, command_line)) {
      return error;
    }
  }
  return std::nullopt;
}

// Flags that make no sense together, or one without the flag it serves.
std::optional<std::string> refuse_combinations(const CommandLine& c) {
  // These checks look at the stored fields after all flags have been read, so the order on the
  // command line makes no difference. The first conflict found is the only one reported.
  if (c.balance_runs) {
    // Each entry pairs "was it given" with the name for the message. When several were given, the
    // first in this list is named, whatever their order on the command line.
    const std::pair<bool, std::string_view> others[] = {{c.autoplay, "--autoplay"},
                                                        {c.input_file.has_value(), "--input"},
                                                        {c.frames.has_value(), "--frames"},
                                                        {c.events_file.has_value(), "--events"},
                                                        {!c.screenshots.empty(), "--screenshot"},
                                                        {c.record_file.has_value(), "--record"},
                                                        {c.attract, "--attract"}};
    for (const auto& [given, name] : others) {
      if (given)
        return "--balance plays runs of its own; it cannot be used with " + std::string(name);
    }
  }
  if (c.json && !c.balance_runs)
    return std::string("--json is the form of the --balance table; it needs --balance N");
  if (c.autoplay_reaction_ms && !c.autoplay && !c.balance_runs)
    return std::string("--autoplay-reaction needs --autoplay or --balance N");
  // This rules out --balance as well, because --balance and --autoplay have already been refused
  // together.
  if (c.autoplay_records && !c.autoplay)
    return std::string("--autoplay-records needs --autoplay");
  if (c.autoplay && c.input_file)
    return std::string("--autoplay plays by itself; it cannot be used with --input");
  if (c.autoplay && c.record_file)
    return std::string("--record records a player; it cannot be used with --autoplay");
  return std::nullopt;
}

}  // namespace

// Gathers what the default folders depend on. A variable that is not set leaves its field as it
// was constructed; the functions below decide what is usable.
CommandLineEnvironment CommandLineEnvironment::from_process() {
  CommandLineEnvironment environment;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
    environment.xdg_data_home = xdg;
  }
  if (const char* xdg = std::getenv("XDG_STATE_HOME")) {
    environment.xdg_state_home = xdg;
  }
  if (const char* home = std::getenv("HOME")) {
    environment.home = home;
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) {
    environment.xdg_config_home = xdg;
  }
  // HOME may be unset or empty, as under some service managers. The user database is asked then;
  // if it has no entry for this user the field stays empty, and the default folders have one
  // source less.
  if (environment.home.empty()) {
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
      environment.home = user->pw_dir;
    }
  }
  // When this is an absolute path, it takes precedence over the XDG variables and the home folder
  // in all three functions below.
  environment.app_folder = system_app_folder();
  return environment;
}

// Tries the app folder, then XDG_DATA_HOME, then the home folder, and takes the first that is
// usable.
std::filesystem::path default_data_dir(const CommandLineEnvironment& environment) {
  if (environment.app_folder.is_absolute()) {
    return environment.app_folder;
  }
  const std::filesystem::path xdg(environment.xdg_data_home);
  // The XDG rules say that a relative path is to be ignored. An empty one is not absolute either,
  // so an unset variable takes the same way: with "data" in XDG_DATA_HOME and /home/player as
  // home, the result is /home/player/.local/share/pumpkin-orbit.
  if (xdg.is_absolute()) {
    return xdg / kProgram;
  }
  if (!environment.home.empty()) {
    return std::filesystem::path(environment.home) / ".local" / "share" / kProgram;
  }
  // An empty path means that no place was found; parse_command_line turns that into an error.
  return {};
}

// Same order as for the data, but with the state folder, so by default the log lies apart from the
// saves. Only an app folder holds both.
std::filesystem::path default_log_dir(const CommandLineEnvironment& environment) {
  if (environment.app_folder.is_absolute()) {
    return environment.app_folder;
  }
  const std::filesystem::path xdg(environment.xdg_state_home);
  if (xdg.is_absolute()) {
    return xdg / kProgram;
  }
  if (!environment.home.empty()) {
    return std::filesystem::path(environment.home) / ".local" / "state" / kProgram;
  }
  // Not an error here: the caller puts the log into the data folder instead.
  return {};
}

// Asked only for a run in a window with neither --config-dir nor --data-dir; in the other cases
// parse_command_line has the folder already or takes the data folder.
std::filesystem::path default_config_dir(const CommandLineEnvironment& environment) {
  if (environment.app_folder.is_absolute()) {
    return environment.app_folder;
  }
  const std::filesystem::path xdg(environment.xdg_config_home);
  if (xdg.is_absolute()) {
    return xdg / kProgram;
  }
  if (!environment.home.empty()) {
    return std::filesystem::path(environment.home) / ".config" / kProgram;
  }
  // As with the log, the caller falls back to the data folder.
  return {};
}

// The order of the steps counts: each folder default below looks at what is still empty, so a
// folder filled in too early would pass for one the user gave.
ParseResult<CommandLine> parse_command_line(std::span<const std::string_view> arguments,
                                            const CommandLineEnvironment& environment) {
  // Puts the program's name before the message; every error returned from here goes through it.
  const auto fail = [](std::string message) {
    return ParseError{std::string(kProgram) + ": " + message};
  };
  // Help and version must answer on any machine and wherever they stand, whatever else was
  // asked (help first when both are).
  if (asks_for(arguments, "--help")) {
    // A new object with nothing but this flag set: the other arguments are not read and no folder
    // is filled in, so a caller must look at help and version before it uses any path.
    CommandLine help;
    help.help = true;
    return help;
  }
  if (asks_for(arguments, "--version")) {
    CommandLine version;
    version.version = true;
    return version;
  }
  CommandLine command_line;
  if (std::optional<std::string> error = read_arguments(arguments, command_line)) {
    return fail(*error);
  }
  // Before the data folder takes its default: --data-dir takes the settings along.
  if (command_line.config_dir.empty() && !command_line.data_dir.empty()) {
    // At this point data_dir can only come from the flag. After the default below, a given folder
    // and a default one look the same, and the settings would follow the default data folder too.
    command_line.config_dir = command_line.data_dir;
  }
  // Empty means that --data-dir was not given, as its row refuses an empty value. The log then
  // gets its own default rather than the data folder.
  if (command_line.data_dir.empty()) {
    command_line.data_dir = default_data_dir(environment);
    command_line.log_dir = default_log_dir(environment);
  }
  // Happens when XDG_DATA_HOME is usable but there is neither a usable XDG_STATE_HOME nor a home
  // folder.
  if (command_line.log_dir.empty()) {
    command_line.log_dir = command_line.data_dir;
  }
  // A headless run passes over the user's settings folder and gets the data folder in the next
  // step.
  if (command_line.config_dir.empty() && !command_line.headless) {
    command_line.config_dir = default_config_dir(environment);
  }
  // Takes in headless runs as well as runs in a window for which no settings folder was found.
  if (command_line.config_dir.empty()) {
    command_line.config_dir = command_line.data_dir;
  }
  if (command_line.headless && command_line.record_file) {
    return fail("--record records a run in a window; it cannot be used with --headless");
  }
  if (std::optional<std::string> error = refuse_combinations(command_line)) {
    return fail(*error);
  }
  // Checked after the flags, so a wrong combination is reported first. It is reached when there is
  // no absolute app folder, no absolute XDG_DATA_HOME and no home folder; a relative XDG_DATA_HOME
  // alone ends here too.
  if (command_line.data_dir.empty()) {
    return fail(
        "cannot find a folder for saved data (neither XDG_DATA_HOME nor HOME is set); "
        "give one with --data-dir DIR");
  }
  return command_line;
}

ParseResult<CommandLine> parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  // Starts at 1 because argv[0] is the program's own name. The views point into argv, which must
  // stay valid until parsing returns.
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return parse_command_line(arguments, CommandLineEnvironment::from_process());
}

// Alternates fixed paragraphs with rows made from the tables above. A row is wrapped by
// append_row, while a paragraph is printed as it stands, so an edited one must be broken by hand
// at the width the rows keep.
std::string help_text() {
  std::string text =
      "Usage: pumpkin-orbit [OPTION]...\nPumpkin Orbit, a Halloween arcade game.\n\n";
  text +=
      "Options (an option's value may also follow '=', as in --frames=600; '--' ends\n"
      "the options, and the game takes no other arguments):\n";
  for (const FlagDef& flag : kFlags) {
    // The one-letter form comes first where there is one, as in "-h, --help".
    std::string left = flag.short_name.empty()
                           ? std::string(flag.name)
                           : std::string(flag.short_name) + ", " + std::string(flag.name);
    // Adds the placeholder after a space, as in "--frames N"; a switch has none.
    if (!flag.value_name.empty()) {
      left += " " + std::string(flag.value_name);
    }
    append_row(text, left, flag.help);
  }
  text +=
      "\nInput script (--input FILE): one command per line; FRAME counts from 0 and\n"
      "never goes down from one line to the next (lines may share a frame).\n";
  for (const auto& [form, meaning] : kScriptCommands) {
    append_row(text, form, meaning);
  }
  // The names come from the engine's own table, so a new key appears here by itself. Joined with
  // spaces, they wrap like the words of a description.
  std::string names;
  for (const engine::KeyName& k : engine::kKeyNames) {
    if (!names.empty())
      names += ' ';
    names += k.name;
  }
  append_row(text, "key names", names);
  append_row(text, "",
             "shift and tab on one frame make Shift+Tab; the pad's buttons are pad_south (press), "
             "pad_east (back) and pad_start");
  text +=
      "X and Y are logical pixels of the 540x960 screen, origin top left, such as 270\n"
      "or 12.5. A pointer gesture or a key may go down again on the frame it goes up,\n"
      "not before. Before the first command, without a frame, a script may set\n";
  for (const auto& [form, meaning] : kScriptHeaders) {
    append_row(text, form, meaning);
  }
  text +=
      "which apply unless the command line gives them. '#' starts a comment; blank\n"
      "lines are ignored. A script holds at most 16 MiB, a line at most 4096 bytes.\n"
      "A script with an error is refused with FILE:LINE: what is wrong.\n";
  text +=
      "\nEvent log (--events FILE): one JSON object per line, \"frame\" and \"event\" first,\n"
      "then the event's fields in this order:\n";
  // An event without fields is listed by its name alone, with its meaning on the same line.
  for (const EventDoc& event : kEvents) {
    std::string left(event.name);
    if (!event.fields.empty()) {
      // Pads the name to 14 characters so that the braces line up. A longer name gets one space
      // instead: achievement_unlock has 18, so its brace follows at 19. The type is spelled out
      // because 14 alone is an int and max needs two of the same type.
      left.resize(std::max<std::size_t>(left.size() + 1, 14), ' ');
      left += "{" + std::string(event.fields) + "}";
    }
    append_row(text, left, event.meaning);
  }
  text +=
      "\nBalance table (--balance N): the survival seconds, the wave reached, the\n"
      "hazards that ended the runs and their shares, the coins earned per run, and\n"
      "how many runs a player needs to buy the first power-up level and each head\n"
      "tier, spending as soon as the coins allow (one purchase at a time, in that\n"
      "order). Each run starts from a fresh store, so a purchase never helps a later\n"
      "run. Spreads are given as percentiles (10, 25, 50, 75, 90).\n";
  text += "\nKeys and gamepad:\n";
  for (const auto& [keys, meaning] : kBindings) {
    append_row(text, keys, meaning);
  }
  text +=
      "A pad SDL does not know can be described in SDL_GAMECONTROLLERCONFIG (SDL's\n"
      "mapping format) before the game starts.\n";
  // The file and folder names in this paragraph are typed out, not taken from the code that builds
  // the paths, so a change such as a new default folder has to be repeated here.
  text +=
      "\nFiles: the data folder holds prefs.sqlite3, services.sqlite3, history.sqlite3\n"
      "(every finished run) and (once the game has run in a window) reminders.sqlite3,\n"
      "with their -wal, -shm and -journal files and any *.damaged-* copy moved aside,\n"
      "and pumpkin-orbit.lock, which one running game holds: a second copy on the\n"
      "same folder says so and exits 1. The debug log pumpkin-orbit.log (and the older\n"
      "pumpkin-orbit.log.1) goes to $XDG_STATE_HOME/pumpkin-orbit (default\n"
      "~/.local/state/pumpkin-orbit), or into DIR with --data-dir. The settings\n"
      "file settings.toml (with settings.toml.new-* while it is written and any\n"
      "settings.toml.damaged-* copy) goes to $XDG_CONFIG_HOME/pumpkin-orbit\n"
      "(default ~/.config/pumpkin-orbit), or as --config-dir says. --events,\n"
      "--screenshot, --record and --export-history refuse any of these files, and\n"
      "the --input script itself, symlinks resolved.\n"
      "Pictures drawn once are kept in $XDG_CACHE_HOME/pumpkin-orbit (default\n"
      "~/.cache/pumpkin-orbit) so the next start is quicker; delete it at any time.\n";
  text +=
      "\nExit status: 0 when the game ends normally; 1 when it cannot start (no display,\n"
      "no usable data folder, the folder in use by another copy) or an output file\n"
      "(event log, screenshot, recording, exported history) could not be written\n"
      "whole; 2 when the command line or the input script was refused.\n";
  return text;
}

// The bare name and version, without a line end; version_answer adds that and the licence line.
// PO_VERSION is the build's version, or the placeholder defined above when the build gives none.
std::string version_text() {
  return std::string(kProgram) + " " + PO_VERSION;
}

std::string version_answer() {
  return version_text() + "\nCopyright (C) 2026 the Pumpkin Orbit developers. License: MIT.\n";
}

}  // namespace po
