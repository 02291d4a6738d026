#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/EventLog.h"
#include "engine/FramePacer.h"
#include "engine/HeadlessBackend.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/UiSystem.h"
#include "engine/WallClock.h"
#include "engine/WindowBackend.h"
#include "engine/World.h"
#include "platform/Application.h"
#include "platform/CatalogueLocalisation.h"
#include "platform/DataFolderLock.h"
#include "platform/FileDebugLog.h"
#include "platform/FixedDisplayMetrics.h"
#include "platform/GamepadVibration.h"
#include "platform/HouseAdService.h"
#include "platform/LocalGameServices.h"
#include "platform/MemoryNotifications.h"
#include "platform/Notifications.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/RunHistory.h"
#include "platform/ScratchPreferenceStore.h"
#include "platform/SdlDisplayMetrics.h"
#include "platform/SettingsFile.h"
#include "platform/SqlitePreferenceStore.h"
#include "scenes/Scenes.h"

namespace po {

// What a launch opens, decided by the command line and the script before anything is opened.
struct GameSessionDef {
  bool headless = false;
  // Where saved data lives, and where the debug log goes; the session creates them when
  // missing.
  std::filesystem::path data_dir;
  std::filesystem::path log_dir;
  // Where settings.toml lives; empty keeps the settings in memory for this launch.
  std::filesystem::path config_dir;
  std::optional<std::filesystem::path> events_file;
  std::uint64_t seed = 1;
  // Set: the wall clock starts here and moves with game time. Unset: the machine's clock.
  std::optional<engine::UtcTime> now;
  bool fullscreen = false;
  // The frame pacer never waits (headless always runs uncapped).
  bool uncapped = false;
  bool signed_out = false;
  // Nothing this launch does may count: the world's preference store is a scratch store over
  // the player's (read, never written), the game service is signed out, and reminders stay in
  // memory.
  bool leave_no_trace = false;
  // --language; unset leaves the choice to the store and the system (English headless).
  std::optional<std::string> language;
  // --ads: how the house advertisements behave.
  HouseAdMode ads = HouseAdMode::kOk;
  scenes::SceneOptions scene_options;
};

// Everything one launch of the game holds open: the world and the services it reaches (event
// log, debug log, stores, game services, SDL, the window or the off-screen picture, assets,
// audio, physics, UI), with the world's services registry filled and the scenes registered.
// Members are declared in the order they open, so they close in reverse: the scene's objects
// go first, while everything they use still exists, and SDL shuts down last of the SDL users.
class GameSession {
 public:
  // Every frame advances game time by this much, whatever the display does.
  static constexpr double kStepSeconds = 1.0 / 60.0;

  // Opens everything `def` asks for, or returns null with `error` set to one line saying what
  // could not be opened (the caller exits 1). The data folder's lock comes first: while
  // another copy of the game holds it, nothing else is opened and the folder is not touched.
  static std::unique_ptr<GameSession> open(const GameSessionDef& def, std::string& error);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // The game starts: the start scene loads, and with it the first writes to the stores.
  void load_start_scene();
  // The frame's fixed point for the preference writes, right after the world's step: what
  // waited for writes the background writer has stored runs now (their `pref_set` events, in
  // the places the writes kept in the event log). With `wait`, first waits for every write made
  // so far: headless runs do, every frame, so that their event log is the same in every run; a
  // window never waits in a frame, and its reports follow a frame or so later.
  void settle_writes(bool wait);

  engine::World& world() { return world_; }
  // Null headless.
  engine::WindowBackend* window() { return window_.get(); }
  // Null when the session runs on the machine's clock.
  engine::ScriptedWallClock* scripted_clock() {
    return scripted_clock_ ? &*scripted_clock_ : nullptr;
  }
  SDL_Renderer* sdl_renderer();
  engine::Renderer& renderer() { return *renderer_; }
  engine::Assets& assets() { return *assets_; }
  engine::FramePacer& pacer() { return *pacer_; }
  const engine::EventLog& event_log() const { return event_log_; }
  // The game asked to quit (the back key on the start scene).
  bool quit_requested() const { return quit_.requested; }

 private:
  // The game asks to quit through this; the loop ends after that frame.
  class QuitFlag : public Application {
   public:
    void Quit() override { requested = true; }
    bool requested = false;
  };
  // Keeps the places of reports that wait for the preference writer in the world's event log.
  class WorldReportPlaces final : public SqlitePreferenceStore::ReportPlaces {
   public:
    explicit WorldReportPlaces(engine::World& world) : world_(world) {}
    std::uint64_t keep() override { return world_.keep_event_place(); }
    void fill(std::uint64_t place, const std::function<void()>& action) override {
      world_.fill_event_place(place, action);
    }

   private:
    engine::World& world_;
  };
  // Shuts SDL down after every SDL user declared below it is gone.
  struct SdlInit {
    SdlInit() = default;
    SdlInit(const SdlInit&) = delete;
    SdlInit& operator=(const SdlInit&) = delete;
    ~SdlInit();
  };

  GameSession(const GameSessionDef& def, DataFolderLock lock);
  bool open_services(const GameSessionDef& def, std::string& error);
  // The settings file, with the language an older version kept in the preference store taken
  // over once.
  void open_settings(const GameSessionDef& def, const UtcClock& utc_now);
  // The texts' language: --language, the settings' choice, the system's, English.
  void open_localisation(const GameSessionDef& def);
  bool open_sdl(const GameSessionDef& def, std::string& error);
  void fill_services(const GameSessionDef& def);

  // Built by the constructor; the lock goes last, after every file in the folder is closed.
  DataFolderLock lock_;
  engine::World world_;
  QuitFlag quit_;
  scenes::SceneOptions scene_options_;
  std::optional<engine::ScriptedWallClock> scripted_clock_;
  // Opened by open_services(), in this order.
  engine::EventLog event_log_;
  std::unique_ptr<FileDebugLog> debug_log_;
  WorldReportPlaces report_places_{world_};
  std::unique_ptr<SqlitePreferenceStore> store_;
  std::unique_ptr<ObservedPreferenceStore> prefs_;
  std::unique_ptr<SettingsFile> settings_;
  // Only when the launch leaves no trace: what the world gets instead of `prefs_`.
  std::unique_ptr<ScratchPreferenceStore> scratch_prefs_;
  std::unique_ptr<LocalGameServices> game_services_;
  std::unique_ptr<RunHistory> history_;
  // Exactly one is set: the target's reminders in a window, the scripted clock's headless.
  std::unique_ptr<Notifications> window_reminders_;
  std::unique_ptr<MemoryNotifications> memory_reminders_;
  std::unique_ptr<CatalogueLocalisation> localisation_;
  // Opened by open_sdl(), in this order; exactly one of window_ and offscreen_ is set.
  std::optional<SdlInit> sdl_;
  std::unique_ptr<engine::WindowBackend> window_;
  std::unique_ptr<engine::HeadlessBackend> offscreen_;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::Audio> audio_;
  // Made by fill_services().
  std::optional<engine::FramePacer> pacer_;
  engine::Physics physics_;
  engine::UiSystem ui_;
  std::optional<GameServiceAnswers> service_answers_;
  std::optional<HouseAdService> ads_;
  std::optional<HistoryAnswers> history_answers_;
  FixedDisplayMetrics no_display_{0};
  std::optional<SdlDisplayMetrics> display_;
  std::optional<GamepadVibration> vibration_;
};

}  // namespace po
