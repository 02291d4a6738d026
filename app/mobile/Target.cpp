// A phone's ways, through SDL's Android and iOS ports: one folder the system gives the app for
// all its files, the whole screen upright, touch only, and the back key as the game's back.
// Its reminders wait for the phone's local-notification adapter (docs/phone-build.md): until
// then they are kept for the launch only and shown by nobody, and the log says so.
#include "app/Target.h"

#include <SDL.h>

#include <chrono>

#include "platform/MemoryNotifications.h"

namespace po {

std::filesystem::path system_app_folder() {
  // The app's files folder on Android (SDL ignores the names there), Library/Application
  // Support/pumpkin-orbit in the iOS sandbox, $XDG_DATA_HOME/pumpkin-orbit on a Linux desktop.
  // SDL makes it when it is missing; null when it cannot.
  char* path = SDL_GetPrefPath("", "pumpkin-orbit");
  if (path == nullptr)
    return {};
  std::filesystem::path folder(path);
  SDL_free(path);
  // SDL's answer ends with a separator; the folder's own name is wanted, as the desktop's.
  return folder.has_filename() ? folder : folder.parent_path();
}

std::filesystem::path picture_cache_folder() {
  // The system may empty a phone's cache folders whenever it likes, which the picture cache
  // allows for; SDL names only the app's own folder, so the cache sits in a folder of its own
  // there.
  const std::filesystem::path app = system_app_folder();
  return app.empty() ? app : app / "cache";
}

void prepare_window(engine::WindowBackend::Def& def) {
  // The game is drawn upright (540×960); a phone turned on its side keeps it so.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  // Android's back button comes to the game instead of closing the activity at once.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Fingers alone drive the pointer: SDL makes no mouse clicks of them, and a mouse (on this
  // machine, or a phone's in a dock) is turned into a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  def.fullscreen = true;
  def.input = {.touch_only = true, .back_key = true};
}

std::unique_ptr<Notifications> open_window_reminders(
    const std::filesystem::path& /*reminders_file*/, const std::string& /*asset_root*/,
    DebugLog& log, const UtcClock& utc_now) {
  log.write(
      "GameSession: this phone build has no local notifications yet; reminders are kept for "
      "this launch only and not shown");
  return std::make_unique<MemoryNotifications>(
      [utc_now] { return std::chrono::floor<std::chrono::seconds>(utc_now()); });
}

int end_launch(int exit_code) {
  return exit_code;
}

}  // namespace po
