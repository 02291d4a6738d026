#include "app/GameApp.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AutoplayDriver.h"
#include "app/Balance.h"
#include "app/DataFolder.h"
#include "app/GameSession.h"
#include "app/HistoryExport.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/PauseOverlay.h"
#include "app/ScriptDriver.h"
#include "engine/KeyNames.h"
#include "engine/Renderer.h"
#include "engine/World.h"

namespace po {

namespace {

namespace fs = std::filesystem;

void say(const std::string& line) {
  std::fprintf(stderr, "pumpkin-orbit: %s\n", line.c_str());
}

// Turns what the player did this frame into script lines.
void record_frame(InputRecorder& recorder, const engine::Input& input, int frame,
                  bool& pointer_was_held) {
  // Shift alone does nothing in the game; it is written down with the key it modifies.
  const bool shift = input.key_held(engine::Key::Shift);
  for (const engine::KeyName& k : engine::kKeyNames) {
    if (k.key != engine::Key::Shift && input.key_went_down(k.key))
      recorder.record_key(frame, k.name, shift);
  }
  const engine::Vec2 p = input.pointer_position();
  if (input.pointer_went_down())
    recorder.record_pointer_down(frame, p.x, p.y);
  if (input.pointer_held() && pointer_was_held)
    recorder.record_pointer_move(frame, p.x, p.y);
  if (input.pointer_went_up())
    recorder.record_pointer_up(frame, p.x, p.y);
  pointer_was_held = input.pointer_held();
}

// Where the frame loop takes its inputs and what it leaves behind besides the event log.
struct FrameLoop {
  const CommandLine& command_line;
  GameSession& session;
  ScriptDriver* driver = nullptr;
  InputRecorder* recorder = nullptr;
  AutoplayDriver* autoplay = nullptr;
  std::multimap<std::int64_t, fs::path> screenshots;
};

// Runs frames until the player, the script or --frames ends the run; returns the exit code.
int run_frames(FrameLoop& loop) {
  engine::World& world = loop.session.world();
  engine::WindowBackend* window = loop.session.window();
  engine::Renderer& renderer = loop.session.renderer();
  PauseOverlay pause(loop.session.assets());
  int exit_code = 0;
  bool pointer_was_held = false;

  for (;;) {
    const std::int64_t frame = world.frame();
    if (loop.command_line.frames && frame >= *loop.command_line.frames)
      break;
    engine::Input& input = world.input();
    input.begin_frame();
    if (window) {
      // The pad's buttons arrive as keys, which the UI's focus turns into presses.
      window->poll(input);
      if (window->quit_requested())
        break;
    }
    std::string script_error;
    if (loop.driver && !loop.driver->feed(world, static_cast<int>(frame), script_error)) {
      if (!script_error.empty()) {
        std::fprintf(stderr, "%s\n", script_error.c_str());
        exit_code = kUsageExitCode;
      }
      break;
    }
    if (loop.recorder)
      record_frame(*loop.recorder, input, static_cast<int>(frame), pointer_was_held);
    if (loop.autoplay)
      loop.autoplay->feed(world);

    // A scripted run never pauses, so that it replays the same whatever the window does.
    const bool paused = window && !loop.driver && !window->focused();
    if (!paused)
      world.step();
    loop.session.settle_writes(!window);

    const auto [first, last] = loop.screenshots.equal_range(frame);
    if (window || first != last) {
      renderer.render(world);
      if (paused)
        pause.draw(renderer.letterbox());
      for (auto it = first; it != last; ++it) {
        std::string error;
        if (!engine::Renderer::save_screenshot(loop.session.sdl_renderer(), it->second.string(),
                                               &error)) {
          say("cannot save the screenshot of frame " + std::to_string(frame) + ": " + error);
          exit_code = std::max(exit_code, 1);
        }
      }
      if (!paused)
        loop.screenshots.erase(first, last);
    }
    if (window)
      window->present();
    if (loop.session.quit_requested())
      break;
    loop.session.pacer().wait();
  }
  world.emit("quit");
  // Every write is stored and reported before the run's outputs are judged.
  loop.session.settle_writes(true);
  // A picture asked for and never taken is as wrong as one that could not be written.
  for (const auto& [frame, path] : loop.screenshots) {
    say("no screenshot of frame " + std::to_string(frame) + " for " + path.string() +
        ": the run ended on frame " + std::to_string(world.frame()));
    exit_code = std::max(exit_code, 1);
  }
  return exit_code;
}

AutoPilotDef pilot_def(const CommandLine& command_line) {
  return AutoPilotDef{.reaction_seconds =
                          command_line.autoplay_reaction_ms.value_or(kDefaultReactionMs) / 1000.0};
}

// --balance: the runs, then the table on standard output. Nothing is opened but the worlds.
int run_balance(const CommandLine& command_line) {
  const std::uint64_t first_seed = command_line.seed.value_or(kDefaultHeadlessSeed);
  const int runs = *command_line.balance_runs;
  std::vector<BalanceRun> played;
  try {
    played = play_balance_runs(first_seed, runs, pilot_def(command_line));
  } catch (const std::runtime_error& e) {
    say(e.what());
    return 1;
  }
  const BalanceSheet sheet =
      summarise(played, first_seed, command_line.autoplay_reaction_ms.value_or(kDefaultReactionMs));
  const std::string out =
      command_line.json ? balance_json(sheet).dump(2) + "\n" : balance_text(sheet);
  if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    say("cannot write the balance table");
    return 1;
  }
  return 0;
}

}  // namespace

int run_game(const CommandLine& command_line) {
  if (command_line.balance_runs)
    return run_balance(command_line);
  const bool headless = command_line.headless;
  // Before anything opens: no output may land on the progress.
  if (const std::optional<std::string> refusal = refuse_own_file_outputs(command_line)) {
    say(*refusal);
    return kUsageExitCode;
  }
  if (command_line.export_history)
    return export_history(command_line);

  std::optional<InputScript> script;
  if (command_line.input_file) {
    auto loaded = load_input_script(*command_line.input_file);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", loaded.error().c_str());
      return kUsageExitCode;
    }
    script = std::move(loaded).value();
  }
  const bool script_quits = script && std::any_of(script->commands.begin(), script->commands.end(),
                                                  [](const ScriptCommand& c) {
                                                    return c.kind == ScriptCommand::Kind::kQuit;
                                                  });
  if (headless && !command_line.frames && !script_quits) {
    say("--headless needs --frames N or an --input script that ends with quit");
    return kUsageExitCode;
  }
  if (command_line.record_file && headless) {
    say("--record records a player in a window; it cannot be used with --headless");
    return kUsageExitCode;
  }

  // One seed and one start time make a run repeatable. A scripted run takes the same defaults
  // in a window as headless, so that watching a script shows the run it makes; only a player's
  // own windowed run picks a fresh seed and the real clock (and --record writes them down).
  const bool repeatable = headless || script.has_value();
  std::uint64_t seed = kDefaultHeadlessSeed;
  if (command_line.seed) {
    seed = *command_line.seed;
  } else if (script && script->seed) {
    seed = *script->seed;
  } else if (!repeatable) {
    seed = static_cast<std::uint64_t>(SDL_GetPerformanceCounter());
  }
  std::optional<engine::UtcTime> now = command_line.now;
  if (!now && script && script->now)
    now = script->now;
  if (!now && repeatable)
    now = kDefaultHeadlessNow;
  if (!now && command_line.record_file)
    now = engine::SystemWallClock().now_utc();
  if (script && now) {
    if (const std::optional<ParseError> refusal =
            check_clock_range(*script, *now, GameSession::kStepSeconds)) {
      std::fprintf(stderr, "%s\n", refusal->message.c_str());
      return kUsageExitCode;
    }
  }

  // The demo belongs to a player's own play in a window; a replayed script, a headless run and
  // the autopilot's runs would change under it, unless --attract asks for it. A recorded run
  // has none, so that its replay (which has none) plays the same.
  const bool attract =
      !command_line.autoplay &&
      (command_line.attract || (!headless && !script.has_value() && !command_line.record_file));
  const double attract_seconds = attract ? kAttractSeconds : 0;

  std::string error;
  const std::unique_ptr<GameSession> session = GameSession::open(
      GameSessionDef{.headless = headless,
                     .data_dir = command_line.data_dir,
                     .log_dir = command_line.log_dir,
                     .config_dir = command_line.config_dir,
                     .events_file = command_line.events_file,
                     .seed = seed,
                     .now = now,
                     .fullscreen = command_line.fullscreen.value_or(false),
                     .uncapped = command_line.uncapped,
                     .signed_out = command_line.signed_out,
                     .leave_no_trace = command_line.autoplay && !command_line.autoplay_records,
                     .language = command_line.language,
                     .ads = command_line.ads,
                     .scene_options = {.show_fps = command_line.show_fps,
                                       .test_aids = command_line.test_aids,
                                       .attract_seconds = attract_seconds}},
      error);
  if (!session) {
    say(error);
    // A player who started the game from a menu sees no terminal.
    if (!headless) {
      std::string sentence = error + ".";
      sentence.front() =
          static_cast<char>(std::toupper(static_cast<unsigned char>(sentence.front())));
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pumpkin Orbit", sentence.c_str(), nullptr);
    }
    return 1;
  }

  // Made only for a recording: a stream's first construction sets up the C++ locales, whose
  // code a run would otherwise never touch.
  std::optional<std::ofstream> record_stream;
  std::optional<InputRecorder> recorder;
  if (command_line.record_file) {
    record_stream.emplace(*command_line.record_file, std::ios::trunc);
    if (!*record_stream) {
      say("cannot write the recording " + command_line.record_file->string());
      return 1;
    }
    recorder.emplace(*record_stream, seed, *now);
  }

  std::optional<ScriptDriver> driver;
  if (script)
    driver.emplace(*script, *session->scripted_clock());
  AutoPilot pilot(pilot_def(command_line));
  std::optional<AutoplayDriver> autoplay;
  if (command_line.autoplay)
    autoplay.emplace(session->world(), pilot);
  FrameLoop loop{.command_line = command_line,
                 .session = *session,
                 .driver = driver ? &*driver : nullptr,
                 .recorder = recorder ? &*recorder : nullptr,
                 .autoplay = autoplay ? &*autoplay : nullptr,
                 .screenshots = {}};
  for (const auto& s : command_line.screenshots) loop.screenshots.emplace(s.frame, s.path);
  session->load_start_scene();
  int exit_code = run_frames(loop);

  if (recorder) {
    // However the run ended, its replay ends on the same frame.
    recorder->record_quit(static_cast<int>(session->world().frame()));
    recorder->finish();
    if (recorder->failed()) {
      say("the recording " + command_line.record_file->string() + " could not be written whole");
      exit_code = std::max(exit_code, 1);
    }
  }
  if (session->event_log().failed()) {
    say("the event log " + command_line.events_file->string() + " could not be written whole");
    exit_code = std::max(exit_code, 1);
  }
  return exit_code;
}

}  // namespace po
