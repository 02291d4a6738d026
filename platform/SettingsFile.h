#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/DebugLog.h"
#include "platform/PreferenceStore.h"
#include "platform/Settings.h"
#include "platform/UtcTime.h"

namespace po {

// The player's settings in a small TOML file of their own (settings.toml), kept apart from the
// preference store because they are the player's taste, not their progress: a player may copy
// or edit them by hand.
//
// Read once when made. A file that does not parse as TOML is moved aside as
// `settings.toml.damaged-<UTC time>` (never over an existing file) and the defaults are used;
// a value of the wrong type or out of range is left out on its own and that one setting takes
// its default; a missing file is a new player. Each is one line in the debug log. Keys the game
// does not know (a newer version's, the player's own) are kept when the file is written again;
// comments are not.
//
// Written whole on every change: a temporary file beside it, synced, then renamed over it, and
// the folder synced, so the file on the disk is always the old settings or the new ones. A
// folder made for it is private to the player (0700) and the file is readable by the player
// only (0600). A write that fails is logged (once while it keeps failing the same way) and the
// settings hold for this launch.
class SettingsFile {
 public:
  static constexpr std::string_view kFileName = "settings.toml";
  // The temporary file a write goes through, `settings.toml.new-<process id>`, renamed over
  // kFileName when complete: two copies of the game sharing the folder never write into one.
  static constexpr std::string_view kTemporaryPrefix = "settings.toml.new-";

  struct Def {
    // The file; empty keeps the settings in memory only (tests, a launch with no folder).
    std::filesystem::path path{};
    // Stamps the name of a damaged file moved aside; the system clock when empty.
    UtcClock utc_now{};
  };

  SettingsFile(Def def, DebugLog& log);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  const Settings& settings() const { return settings_; }
  // Whether the file as read named a language ("system" included): while it does not, the
  // choice an older version kept in the preference store is still the player's.
  bool names_language() const { return names_language_; }
  const std::filesystem::path& path() const { return def_.path; }

  // Takes `next` as the settings in force and writes the file when they differ from before.
  // Returns false when the write failed (logged); the settings hold all the same.
  bool change(const Settings& next);

 private:
  struct Table;

  void read();
  // Moves the unreadable file aside; logs what was done.
  void move_aside(std::string_view why);
  bool write();

  Def def_;
  DebugLog& log_;
  // The last failed write's reason: the same failure again (a read-only folder) is logged once.
  std::string last_failure_;
  Settings settings_;
  bool names_language_ = false;
  // Everything the file held, unknown keys included, as last read or written.
  std::unique_ptr<Table> table_;
};

// Earlier versions kept the player's language in the preference store (kLanguagePreference).
// While the settings file names no language, a shipped language stored there becomes the
// settings' choice (written, and logged), so no player loses it; once the file names one, the
// store's key is never read again. The key itself stays (the store never deletes one).
void adopt_stored_language(SettingsFile& settings, PreferenceStore& store, DebugLog& log);

}  // namespace po
