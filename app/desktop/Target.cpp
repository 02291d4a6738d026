// The desktop's ways: the XDG folders, the picture cache in the XDG cache folder, a resizable
// window read by mouse, touch and keyboard, and reminders through the user's systemd and the
// desktop's notification service.
#include "app/Target.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/RasterCache.h"
#include "platform/desktop/DesktopNotifications.h"

namespace po {

namespace {

namespace fs = std::filesystem;

// The game's icon for its reminders: the file beside the assets of a build tree, or the name
// an installed game's icon has in the desktop's icon theme.
std::string reminder_icon(const std::string& asset_root) {
  const fs::path icon = fs::path(asset_root) / "icon" / "pumpkin-orbit.png";
  std::error_code ec;
  if (fs::is_regular_file(icon, ec) && icon.is_absolute() &&
      icon.string().find("/share/pumpkin-orbit/") == std::string::npos) {
    return icon.string();
  }
  return "org.pumpkinorbit.PumpkinOrbit";
}

// Whether AddressSanitizer's leak check runs when the process exits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

}  // namespace

std::filesystem::path system_app_folder() {
  return {};
}

std::filesystem::path picture_cache_folder() {
  return engine::RasterCache::default_folder();
}

void prepare_window(engine::WindowBackend::Def& /*def*/) {}

std::unique_ptr<Notifications> open_window_reminders(const std::filesystem::path& reminders_file,
                                                     const std::string& asset_root, DebugLog& log,
                                                     const UtcClock& utc_now) {
  DesktopNotificationsDef reminders{.path = reminders_file, .icon = reminder_icon(asset_root)};
  desktop_probe(reminders);
  return std::make_unique<DesktopNotifications>(std::move(reminders), log, utc_now);
}

int end_launch(int exit_code) {
  if (kLeakChecked)
    return exit_code;
  // Nothing of the game's is left open; what the standard streams still hold goes out.
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

}  // namespace po
