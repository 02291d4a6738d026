#include "app/GameSession.h"

#include <SDL_image.h>

#include <chrono>
#include <system_error>

#include "app/DataFolder.h"
#include "app/Target.h"
#include "engine/RasterCache.h"
#include "platform/LanguageChoice.h"
#include "scenes/AdPromotion.h"
#include "services/GameServiceSettings.h"

namespace po {

namespace {

namespace fs = std::filesystem;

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

}  // namespace

GameSession::SdlInit::~SdlInit() {
  IMG_Quit();
  SDL_Quit();
}

std::unique_ptr<GameSession> GameSession::open(const GameSessionDef& def, std::string& error) {
  // What the player earned is nobody else's business: a folder made here is private.
  std::string why;
  if (!make_private_folder(def.data_dir, why)) {
    error = "cannot use the data folder: " + why;
    return nullptr;
  }
  DataFolderLock lock = DataFolderLock::acquire(def.data_dir / std::string(kLockFile));
  if (lock.state() == DataFolderLock::State::kInUse) {
    error = "the game is already running with the data folder " + def.data_dir.string() +
            (lock.holder() ? " (process " + std::to_string(*lock.holder()) + ")" : "") +
            "; close it first";
    return nullptr;
  }
  std::unique_ptr<GameSession> session(new GameSession(def, std::move(lock)));
  if (!session->open_services(def, error) || !session->open_sdl(def, error))
    return nullptr;
  session->fill_services(def);
  return session;
}

GameSession::GameSession(const GameSessionDef& def, DataFolderLock lock)
    : lock_(std::move(lock)),
      world_(engine::WorldDef{.step_seconds = kStepSeconds, .seed = def.seed}),
      scene_options_(def.scene_options) {
  if (def.now) {
    scripted_clock_.emplace(*def.now, [this] { return world_.time(); });
    world_.set_wall_clock(*scripted_clock_);
  }
}

GameSession::~GameSession() {
  // The service's last answers come while the objects that wait for them still exist; then the
  // objects go, while the systems and services they use still exist.
  if (game_services_)
    game_services_->flush();
  world_.clear();
  // What the objects wrote as they went is stored, and reported while the log still stands.
  if (store_)
    store_->wait_written();
  // The runs the objects kept are in the file, and a write that failed is logged.
  if (history_)
    history_->flush();
}

SDL_Renderer* GameSession::sdl_renderer() {
  return window_ ? window_->renderer() : offscreen_->renderer();
}

bool GameSession::open_services(const GameSessionDef& def, std::string& error) {
  if (def.events_file) {
    std::string why;
    event_log_ = engine::EventLog::open(*def.events_file, why);
    if (!event_log_.enabled()) {
      error = "cannot write the event log: " + why;
      return false;
    }
    world_.set_event_log(&event_log_);
  }
  // The files' times come from the world's wall clock, scripted in headless runs. Every wall
  // clock reads inside engine::kEarliestUtc..kLatestUtc, which the system clock's nanoseconds
  // hold, so this conversion cannot overflow.
  const UtcClock utc_now = [this] {
    return std::chrono::system_clock::time_point(world_.wall_clock().now_utc());
  };
  // The log folder is the data folder with --data-dir; otherwise it may still be missing.
  std::string log_folder_error;
  const bool log_folder_ok =
      def.log_dir == def.data_dir || make_private_folder(def.log_dir, log_folder_error);
  debug_log_ = std::make_unique<FileDebugLog>(
      FileDebugLog::Def{.path = def.log_dir / std::string(kLogFile), .utc_now = utc_now},
      [this](std::string_view line) {
        world_.emit("log", {{"text", line}});
      });
  if (!log_folder_ok)
    debug_log_->write("GameSession: " + log_folder_error);
  // A folder that cannot hold the lock file (read-only) is still played; only the guard
  // against a second copy is missing, and the log says so.
  if (lock_.state() == DataFolderLock::State::kUnavailable) {
    debug_log_->write("GameSession: cannot lock the data folder " + def.data_dir.string() + " (" +
                      lock_.error() + "); a second copy would not be stopped");
  }
  // Written in the background, so that no frame waits for the file; the reports of the writes
  // (pref_set) wait for the writer, keeping their places in the event log.
  store_ = std::make_unique<SqlitePreferenceStore>(
      def.data_dir / std::string(kStoreFile), *debug_log_, utc_now,
      SqlitePreferenceStore::Writing::kInTheBackground);
  store_->set_report_places(&report_places_);
  prefs_ = std::make_unique<ObservedPreferenceStore>(
      *store_, [this](std::string_view key, const nlohmann::json& v) {
        world_.emit("pref_set", {{"key", key}, {"value", v}});
      });
  // Headless runs name the player the same on every machine, so their pictures match.
  game_services_ = std::make_unique<LocalGameServices>(
      LocalGameServicesDef{.path = def.data_dir / std::string(kServicesFile),
                           .catalogue = game_services_catalogue(),
                           .signed_out = def.signed_out || def.leave_no_trace,
                           .player_name = def.headless ? "Player" : ""},
      *debug_log_, utc_now);
  if (def.leave_no_trace)
    scratch_prefs_ = std::make_unique<ScratchPreferenceStore>(*prefs_);
  history_ =
      std::make_unique<RunHistory>(def.data_dir / std::string(kHistoryFile), *debug_log_, utc_now);
  if (def.leave_no_trace)
    history_->keep_in_memory();
  // Headless runs must come out the same on every machine: their reminders follow the
  // scripted clock and never reach the desktop.
  if (def.headless || def.leave_no_trace) {
    memory_reminders_ =
        std::make_unique<MemoryNotifications>([this] { return world_.wall_clock().now_utc(); });
  } else {
    window_reminders_ = open_window_reminders(def.data_dir / std::string(kRemindersFile),
                                              asset_root(), *debug_log_, utc_now);
  }
  open_settings(def, utc_now);
  open_localisation(def);
  return true;
}

void GameSession::open_settings(const GameSessionDef& def, const UtcClock& utc_now) {
  settings_ = std::make_unique<SettingsFile>(
      SettingsFile::Def{.path = def.config_dir.empty()
                                    ? std::filesystem::path()
                                    : def.config_dir / std::string(SettingsFile::kFileName),
                        .utc_now = utc_now},
      *debug_log_);
  adopt_stored_language(*settings_, *store_, *debug_log_);
}

void GameSession::open_localisation(const GameSessionDef& def) {
  localisation_ = std::make_unique<CatalogueLocalisation>(
      std::filesystem::path(asset_root()) / "translations", *debug_log_);
  const LanguageChoice choice = choose_language({.command_line = def.language,
                                                 .stored = settings_->settings().language,
                                                 .environment = LanguageEnvironment::from_process(),
                                                 .headless = def.headless});
  for (const std::string& note : choice.notes) debug_log_->write(note);
  // What "System" on the settings screen shows: the same rules without a choice of the player's.
  localisation_->system_language =
      choose_language(
          {.environment = LanguageEnvironment::from_process(), .headless = def.headless})
          .code;
  const std::string& code = localisation_->use(choice.code);
  world_.emit("language", {{"code", code}});
  localisation_->on_change = [this](const std::string& now) {
    world_.emit("language", {{"code", now}});
  };
}

bool GameSession::open_sdl(const GameSessionDef& def, std::string& error) {
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdl_.emplace();
  IMG_Init(IMG_INIT_PNG);
  const std::string assets_dir = asset_root();
  const auto log_sink = [this](std::string_view line) { debug_log_->write(line); };

  // The pictures the last start's first frame drew with are read from the picture cache while
  // the window and its renderer are made (a GL context takes a good part of a tenth of a second).
  // Not headless: a headless run draws only the frames it takes pictures of, at sizes of its
  // own, and would hold a window's first frame of pixels (about 1 MB) for nothing.
  engine::RasterCache cache(picture_cache_folder(), log_sink);
  if (!def.headless) {
    cache.prefetch_first_frame();
    // Old pictures are pruned some seconds in; not headless, whose log must not depend on what
    // earlier runs left in the cache.
    cache.prune_when_quiet();
  }
  // So is the text engine with its faces, for a window: its first frame has text in it. (A
  // headless run starts it only if it takes a picture.)
  std::shared_ptr<engine::Assets::FontsAhead> fonts_ahead;
  if (!def.headless)
    fonts_ahead = engine::Assets::open_fonts_ahead(assets_dir);

  std::string why;
  if (def.headless) {
    offscreen_ = engine::HeadlessBackend::create(&why);
    if (!offscreen_) {
      error = "cannot make the off-screen picture: " + why;
      return false;
    }
  } else {
    engine::WindowBackend::Def window_def;
    window_def.fullscreen = def.fullscreen;
    window_def.title = "Pumpkin Orbit";
    window_def.icon_path = assets_dir + "/icon/pumpkin-orbit.png";
    window_def.log = log_sink;
    prepare_window(window_def);
    window_ = engine::WindowBackend::create(window_def, &why);
    if (!window_) {
      error = "no display found (" + why + "); use --headless to run without a window";
      return false;
    }
  }
  assets_ = std::make_unique<engine::Assets>(sdl_renderer(), assets_dir, log_sink);
  // Headless pictures are taken at chosen frames only; they must not depend on which.
  assets_->set_exact_sizes(def.headless);
  // The next start reads the pictures rasterised now back instead of rasterising them again.
  assets_->use_raster_cache(std::move(cache));
  assets_->use_fonts(std::move(fonts_ahead));
  renderer_ = std::make_unique<engine::Renderer>(sdl_renderer(), *assets_);
  // A sound device can take a tenth of a second to open: the first frames need not wait for it.
  audio_ = std::make_unique<engine::Audio>(engine::Audio::Def{.open_device = !def.headless,
                                                              .asset_root = assets_dir,
                                                              .log = log_sink,
                                                              .open_in_background = true});
  audio_->set_music_level(volume_level(settings_->settings().music_volume));
  audio_->set_effects_level(volume_level(settings_->settings().effects_volume));
  return true;
}

void GameSession::fill_services(const GameSessionDef& def) {
  // The game service's answers reach the game before the frame's input does.
  service_answers_.emplace(*game_services_);
  world_.add_system(*service_answers_);
  // So do the advertisements' events; a showing's close reaches it before the UI moves on.
  ads_.emplace(world_, *debug_log_, def.ads);
  ads_->set_promotion([this] { return scenes::house_ad_promotion(world_); });
  world_.add_system(*ads_);
  history_answers_.emplace(*history_);
  world_.add_system(*history_answers_);
  world_.add_system(ui_);
  world_.add_system(physics_);
  engine::Services& services = world_.services();
  if (scratch_prefs_)
    services.provide<PreferenceStore>(*scratch_prefs_);
  else
    services.provide<PreferenceStore>(*prefs_);
  services.provide<DebugLog>(*debug_log_);
  services.provide(*audio_);
  services.provide(physics_);
  if (window_) {
    display_.emplace();
    services.provide<DisplayMetrics>(*display_);
  } else {
    services.provide<DisplayMetrics>(no_display_);
  }
  services.provide<GameServices>(*game_services_);
  services.provide<AdService>(*ads_);
  Notifications& reminders =
      window_reminders_ ? *window_reminders_ : static_cast<Notifications&>(*memory_reminders_);
  services.provide<Notifications>(reminders);
  // The settings' switch holds from the start: off, nothing is scheduled this launch, and what an
  // earlier launch scheduled (the player may have turned it off in the file) is cancelled.
  const std::vector<int> cancelled = reminders.set_enabled(settings_->settings().reminders);
  if (!cancelled.empty())
    debug_log_->write("GameSession: reminders are off in the settings; cancelled " +
                      std::to_string(cancelled.size()) + " scheduled before");
  services.provide(*settings_);
  services.provide(*history_);
  services.provide<Localisation>(*localisation_);
  // Where the player's own choice of language is made.
  services.provide(*localisation_);
  // Only a window has gamepads to rumble; headless, none is ever connected.
  if (window_)
    vibration_.emplace(window_->gamepads(), *debug_log_);
  else
    vibration_.emplace(
        GamepadVibration::Pads{.connected = [] { return false; }, .rumble = [](float, double) {}},
        *debug_log_);
  services.provide<Vibration>(*vibration_);
  services.provide<Application>(quit_);
  services.provide(scene_options_);

  pacer_.emplace(engine::FramePacer::Def{.uncapped = def.uncapped || def.headless});
  // The frame-rate readout shows what the screen gets; headless pictures must not depend on the
  // machine's speed, so there it counts game steps.
  if (window_)
    services.provide(*pacer_);
  // A quick click in a window lasts a frame, as a script's tap does.
  if (window_)
    world_.input().set_hold_quick_taps(true);
  scenes::register_scenes(world_);
}

void GameSession::load_start_scene() {
  world_.load_scene(scenes::kStartScene);
}

void GameSession::settle_writes(bool wait) {
  if (wait)
    store_->wait_written();
  else
    store_->deliver_written();
}

}  // namespace po
