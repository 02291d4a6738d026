#include "app/GameApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/PauseOverlay.h"
#include "app/ScriptCursor.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/EventLog.h"
#include "engine/FramePacer.h"
#include "engine/HeadlessBackend.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/UiSystem.h"
#include "engine/WindowBackend.h"
#include "engine/World.h"
#include "platform/Application.h"
#include "platform/FileDebugLog.h"
#include "platform/FixedDisplayMetrics.h"
#include "platform/GamepadVibration.h"
#include "platform/LocalGameServices.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/SdlDisplayMetrics.h"
#include "platform/SqlitePreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/GameServiceSettings.h"

namespace po {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFile = "prefs.sqlite3";
constexpr const char* kLogFile = "pumpkin-orbit.log";
constexpr const char* kServicesFile = "services.sqlite3";

// The game asks to quit (the back key on the start scene); the loop ends after that frame.
class QuitFlag : public Application {
 public:
  void Quit() override { requested = true; }
  bool requested = false;
};

void say(const std::string& line) {
  std::fprintf(stderr, "pumpkin-orbit: %s\n", line.c_str());
}

// Assets sit next to the binary in a build tree (the build copies them there), or in
// share/pumpkin-orbit beside an installed binary's bin/.
std::string asset_root() {
  std::string base = "./";
  if (char* path = SDL_GetBasePath()) {
    base = path;
    SDL_free(path);
  }
  for (const fs::path& candidate :
       {fs::path(base) / "assets", fs::path(base) / ".." / "share" / "pumpkin-orbit" / "assets"}) {
    std::error_code ec;
    if (fs::is_directory(candidate / "sprites", ec))
      return candidate.lexically_normal().string();
  }
  return (fs::path(base) / "assets").string();
}

bool make_data_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    say("cannot use the data folder " + dir.string() + ": " +
        (ec ? ec.message() : std::string("not a folder")));
    return false;
  }
  // What the player earned is nobody else's business.
  ::chmod(dir.c_str(), 0700);
  return true;
}

engine::Key key_of(std::string_view name) {
  static const std::map<std::string_view, engine::Key> keys = {
      {"left", engine::Key::Left},   {"right", engine::Key::Right},   {"up", engine::Key::Up},
      {"down", engine::Key::Down},   {"escape", engine::Key::Escape}, {"r", engine::Key::R},
      {"space", engine::Key::Space}, {"return", engine::Key::Return}};
  return keys.at(name);
}

const char* name_of(engine::Key key) {
  switch (key) {
    case engine::Key::Left:
      return "left";
    case engine::Key::Right:
      return "right";
    case engine::Key::Up:
      return "up";
    case engine::Key::Down:
      return "down";
    case engine::Key::Escape:
      return "escape";
    case engine::Key::R:
      return "r";
    case engine::Key::Space:
      return "space";
    case engine::Key::Return:
      return "return";
    case engine::Key::Count:
      break;
  }
  return "";
}

// Feeds a script's actions for one frame into the world. Returns false when the script ends
// the run; sets `error` when it names something the game does not have.
class ScriptDriver {
 public:
  ScriptDriver(const InputScript& script, engine::ScriptedWallClock& clock)
      : script_(script), cursor_(script), clock_(clock) {}

  bool feed(engine::World& world, int frame, std::string& error) {
    engine::Input& input = world.input();
    for (const ScriptAction& a : cursor_.take(frame)) {
      using K = ScriptAction::Kind;
      switch (a.kind) {
        case K::kKeyDown:
          input.press_key(key_of(a.command->name));
          break;
        case K::kKeyUp:
          input.release_key(key_of(a.command->name));
          break;
        case K::kPointerDown:
          input.pointer_down({a.x, a.y});
          break;
        case K::kPointerMove:
          input.pointer_move({a.x, a.y});
          break;
        case K::kPointerUp:
          input.pointer_up({a.x, a.y});
          break;
        case K::kPressDown: {
          auto centre = engine::UiSystem::centre_of(world, a.command->name);
          if (!centre) {
            error = script_.file + ":" + std::to_string(a.command->line) +
                    ": no active object named \"" + a.command->name + "\" on frame " +
                    std::to_string(frame);
            return false;
          }
          pressed_at_[a.command] = *centre;
          input.pointer_down(*centre);
          break;
        }
        case K::kPressUp: {
          auto it = pressed_at_.find(a.command);
          if (it != pressed_at_.end()) {
            input.pointer_up(it->second);
            pressed_at_.erase(it);
          }
          break;
        }
        case K::kClock:
          clock_.jump_minutes(a.command->minutes);
          break;
        case K::kQuit:
          return false;
      }
    }
    return true;
  }

 private:
  const InputScript& script_;
  ScriptCursor cursor_;
  engine::ScriptedWallClock& clock_;
  std::map<const ScriptCommand*, engine::Vec2> pressed_at_;
};

// Turns what the player did this frame into script lines.
void record_frame(InputRecorder& recorder, const engine::Input& input, int frame,
                  bool& pointer_was_held) {
  for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
    const auto key = static_cast<engine::Key>(k);
    if (input.key_went_down(key))
      recorder.record_key(frame, name_of(key));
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

}  // namespace

int run_game(const CommandLine& command_line) {
  const bool headless = command_line.headless;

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
    now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

  if (!make_data_dir(command_line.data_dir))
    return 1;

  engine::World world(engine::WorldDef{.step_seconds = 1.0 / 60.0, .seed = seed});
  std::optional<engine::ScriptedWallClock> scripted_clock;
  if (now) {
    scripted_clock.emplace(*now, [&world] { return world.time(); });
    world.set_wall_clock(*scripted_clock);
  }

  engine::EventLog event_log;
  if (command_line.events_file) {
    std::string error;
    event_log = engine::EventLog::open(*command_line.events_file, error);
    if (!event_log.enabled()) {
      say("cannot write the event log: " + error);
      return 1;
    }
    world.set_event_log(&event_log);
  }

  FileDebugLog debug_log(command_line.data_dir / kLogFile, [&world](std::string_view line) {
    world.emit("log", {{"text", line}});
  });
  SqlitePreferenceStore store(command_line.data_dir / kStoreFile, debug_log, [&world] {
    return std::chrono::system_clock::time_point(world.wall_clock().now_utc());
  });
  ObservedPreferenceStore prefs(store, [&world](std::string_view key, const nlohmann::json& v) {
    world.emit("pref_set", {{"key", key}, {"value", v}});
  });
  auto log_sink = [&debug_log](std::string_view line) { debug_log.write(line); };
  // Headless runs name the player the same on every machine, so their pictures match.
  LocalGameServices game_services(
      LocalGameServicesDef{.path = command_line.data_dir / kServicesFile,
                           .catalogue = game_services_catalogue(),
                           .signed_out = command_line.signed_out,
                           .player_name = headless ? "Player" : ""},
      debug_log,
      [&world] { return std::chrono::system_clock::time_point(world.wall_clock().now_utc()); });

  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    say(std::string("cannot start SDL: ") + SDL_GetError());
    return 1;
  }
  // Shuts SDL down after everything made below (back ends, textures, sound) is gone.
  struct SdlSession {
    ~SdlSession() {
      IMG_Quit();
      SDL_Quit();
    }
  } sdl_session;
  IMG_Init(IMG_INIT_PNG);
  const std::string assets_dir = asset_root();

  std::unique_ptr<engine::WindowBackend> window;
  std::unique_ptr<engine::HeadlessBackend> offscreen;
  std::string error;
  if (headless) {
    offscreen = engine::HeadlessBackend::create(&error);
    if (!offscreen) {
      say("cannot make the off-screen picture: " + error);
      return 1;
    }
  } else {
    engine::WindowBackend::Def def;
    def.fullscreen = command_line.fullscreen.value_or(false);
    def.title = "Pumpkin Orbit";
    def.icon_path = assets_dir + "/icon/pumpkin-orbit.png";
    def.log = log_sink;
    window = engine::WindowBackend::create(def, &error);
    if (!window) {
      say("no display found (" + error + "); use --headless to run without a window");
      return 1;
    }
  }
  SDL_Renderer* sdl_renderer = window ? window->renderer() : offscreen->renderer();

  engine::Assets assets(sdl_renderer, assets_dir, log_sink);
  // Headless pictures are taken at chosen frames only; they must not depend on which.
  assets.set_exact_sizes(headless);
  engine::Renderer renderer(sdl_renderer, assets);
  engine::Audio audio(
      engine::Audio::Def{.open_device = !headless, .asset_root = assets_dir, .log = log_sink});
  engine::Physics physics;
  engine::UiSystem ui;
  FixedDisplayMetrics no_display(0);
  SdlDisplayMetrics display;

  // The objects go first at exit, while the systems and services they use still exist.
  struct ClearAtExit {
    engine::World& world;
    ~ClearAtExit() { world.clear(); }
  } clear_at_exit{world};
  world.add_system(ui);
  world.add_system(physics);
  world.services().provide<PreferenceStore>(prefs);
  world.services().provide<DebugLog>(debug_log);
  world.services().provide(audio);
  world.services().provide(physics);
  world.services().provide<DisplayMetrics>(headless ? static_cast<DisplayMetrics&>(no_display)
                                                    : display);
  world.services().provide<GameServices>(game_services);
  // Only a window has gamepads to rumble; headless, none is ever connected.
  std::optional<GamepadVibration> vibration;
  if (window)
    vibration.emplace(window->gamepads(), debug_log);
  else
    vibration.emplace(
        GamepadVibration::Pads{.connected = [] { return false; }, .rumble = [](float, double) {}},
        debug_log);
  world.services().provide<Vibration>(*vibration);
  QuitFlag quit;
  world.services().provide<Application>(quit);
  scenes::SceneOptions scene_options{.show_fps = command_line.show_fps,
                                     .test_aids = command_line.test_aids};
  world.services().provide(scene_options);

  std::optional<ScriptDriver> driver;
  if (script)
    driver.emplace(*script, *scripted_clock);
  std::ofstream record_stream;
  std::optional<InputRecorder> recorder;
  if (command_line.record_file) {
    record_stream.open(*command_line.record_file, std::ios::trunc);
    if (!record_stream) {
      say("cannot write the recording " + command_line.record_file->string());
      return 1;
    }
    recorder.emplace(record_stream, seed, *now);
  }

  std::multimap<std::int64_t, fs::path> screenshots;
  for (const auto& s : command_line.screenshots) screenshots.emplace(s.frame, s.path);

  scenes::register_scenes(world);
  world.load_scene(scenes::kStartScene);

  engine::FramePacer pacer(engine::FramePacer::Def{.uncapped = command_line.uncapped || headless});
  // The frame-rate readout shows what the screen gets; headless pictures must not depend on the
  // machine's speed, so there it counts game steps.
  if (window)
    world.services().provide(pacer);
  PauseOverlay pause(assets);
  // A quick click in a window lasts a frame, as a script's tap does.
  if (window)
    world.input().set_hold_quick_taps(true);
  int exit_code = 0;
  bool pointer_was_held = false;
  bool south_press_pending_release = false;
  engine::Vec2 south_press_at;

  for (;;) {
    const std::int64_t frame = world.frame();
    if (command_line.frames && frame >= *command_line.frames)
      break;
    engine::Input& input = world.input();
    input.begin_frame();
    if (window) {
      if (south_press_pending_release) {
        input.pointer_up(south_press_at);
        south_press_pending_release = false;
      }
      window->poll(input);
      if (window->quit_requested())
        break;
      // The gamepad's south button presses the steering button, as a finger would.
      if (window->south_button_went_down() && !input.pointer_held()) {
        if (auto centre = engine::UiSystem::centre_of(world, "ButRot")) {
          south_press_at = *centre;
          input.pointer_down(*centre);
          south_press_pending_release = true;
        }
      }
    }
    if (driver && !driver->feed(world, static_cast<int>(frame), error)) {
      if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        exit_code = kUsageExitCode;
      }
      break;
    }
    if (recorder)
      record_frame(*recorder, input, static_cast<int>(frame), pointer_was_held);

    // A scripted run never pauses, so that it replays the same whatever the window does.
    const bool paused = window && !driver && !window->focused();
    if (!paused)
      world.step();

    const auto [first, last] = screenshots.equal_range(frame);
    if (window || first != last) {
      renderer.render(world);
      if (paused)
        pause.draw(renderer.letterbox());
      for (auto it = first; it != last; ++it) {
        if (!engine::Renderer::save_screenshot(sdl_renderer, it->second.string(), &error)) {
          say("cannot save the screenshot " + it->second.string() + ": " + error);
        }
      }
      if (!paused)
        screenshots.erase(first, last);
    }
    if (window)
      window->present();
    if (quit.requested)
      break;
    pacer.wait();
  }
  world.emit("quit");
  if (recorder) {
    // However the run ended, its replay ends on the same frame.
    recorder->record_quit(static_cast<int>(world.frame()));
    recorder->finish();
    if (recorder->failed()) {
      say("the recording " + command_line.record_file->string() + " could not be written whole");
      exit_code = 1;
    }
  }
  if (event_log.failed()) {
    say("the event log " + command_line.events_file->string() + " could not be written whole");
    exit_code = 1;
  }
  return exit_code;
}

}  // namespace po
