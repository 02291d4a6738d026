/*
 * Loads the player's settings from a TOML file into a plain struct and writes the whole file back
 * when they change. Reading fills two stores: the typed settings the game uses, and the parsed
 * table, which keeps keys the game does not know. A change updates both, then goes through a
 * temporary file, a sync and a rename. An empty path is the shared sign that nothing may be
 * written; reading clears the path when the file on disk must be left alone. The free functions at
 * the end serve callers who hold only the world, or who bring over an older language choice.
 */
#include "platform/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/World.h"
#include "platform/LanguageChoice.h"

namespace po {

namespace fs = std::filesystem;

// Defined here so that the header needs no toml++; this is also why the destructor is defined in
// this file, where the type is complete and the unique_ptr can delete it.
struct SettingsFile::Table {
  toml::table table;
};

namespace {

// The keys of the file, and what `language` holds when the player follows the system.
constexpr std::string_view kMusicVolume = "music_volume";
constexpr std::string_view kEffectsVolume = "effects_volume";
constexpr std::string_view kScreenShake = "screen_shake";
constexpr std::string_view kReducedFlashing = "reduced_flashing";
constexpr std::string_view kLanguage = "language";
constexpr std::string_view kReminders = "reminders";
constexpr std::string_view kSystemLanguage = "system";

// Written afresh on each save. Parsing drops comments, so the header does not pile up in the
// table.
constexpr std::string_view kHeader =
    "# Pumpkin Orbit's settings. The game writes this file whenever a setting changes on its\n"
    "# settings screen; keys it does not know are kept, comments are not.\n"
    "# music_volume, effects_volume: 0 to 100 in steps of 10 (under the sound switch)\n"
    "# language: \"system\" or one of en, de, fr, es, it, pt, pl, ru\n\n";

// A value as the file wrote it, for the log.
std::string shown(const toml::node& node) {
  // The visitor is generic because the node may hold a type other than the one expected, even an
  // array or a table.
  return node.visit([](const auto& value) {
    std::ostringstream text;
    text << value;
    return text.str();
  });
}

// A volume as the file holds it: a whole number 0..100; one between the steps goes to the
// nearest step.
void read_volume(const toml::table& table, std::string_view key, int& out, DebugLog& log,
                 const fs::path& path) {
  // A missing key is no error: `out` keeps the default it came in with, and nothing is logged.
  const toml::node* node = table.get(key);
  if (!node)
    return;
  // The exact form does not convert, so 50.0 and "50" are refused just as -1 and 101 are.
  const std::optional<std::int64_t> value = node->value_exact<std::int64_t>();
  if (!value || *value < 0 || *value > Settings::kVolumeMax) {
    log.write("Settings file " + path.string() + ": " + std::string(key) + " = " + shown(*node) +
              " is not a whole number from 0 to 100; using " + std::to_string(out));
    return;
  }
  const int step = Settings::kVolumeStep;
  // Adding half a step before the whole-number division rounds to the nearest step, halves
  // upwards: 44 gives 49 / 10 * 10 = 40, and 45 gives 50. The range check above keeps the result
  // within 100, as 100 gives 105 / 10 * 10 = 100.
  const int rounded = static_cast<int>((*value + step / 2) / step * step);
  if (rounded != *value) {
    log.write("Settings file " + path.string() + ": " + std::string(key) + " = " +
              std::to_string(*value) + " lies between the steps of 10; using " +
              std::to_string(rounded));
  }
  out = rounded;
}

void read_switch(const toml::table& table, std::string_view key, bool& out, DebugLog& log,
                 const fs::path& path) {
  const toml::node* node = table.get(key);
  if (!node)
    return;
  if (const std::optional<bool> value = node->value_exact<bool>()) {
    out = *value;
    return;
  }
  log.write("Settings file " + path.string() + ": " + std::string(key) + " = " + shown(*node) +
            " is not true or false; using " + (out ? "true" : "false"));
}

// Makes the missing folders above the file, each private to the player.
bool make_folders(const fs::path& folder, std::string& error) {
  // Grows one part at a time, so for /a/b it tries /, /a and /a/b in turn. An empty part comes
  // from a trailing slash and names no new folder.
  fs::path made;
  for (const fs::path& part : folder.lexically_normal()) {
    made /= part;
    if (part.empty())
      continue;
    // The umask can take bits away from the mode given to mkdir, so chmod sets it exactly. Folders
    // that were already there keep their modes.
    if (::mkdir(made.c_str(), 0700) == 0) {
      ::chmod(made.c_str(), 0700);
      continue;
    }
    // Kept at once, since the directory check below may change errno. That check lets through an
    // existing folder for which mkdir reports something other than EEXIST, such as a read-only
    // filesystem.
    const int why = errno;
    std::error_code ec;
    if (why != EEXIST && !fs::is_directory(made, ec)) {
      error = "cannot make the folder " + made.string() + ": " + std::strerror(why);
      return false;
    }
  }
  return true;
}

// One write may take only part of the text: if 512 of 600 bytes go through, the next call starts
// at 512 with 88 left. An interrupted call is simply repeated.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SettingsFile::SettingsFile(Def def, DebugLog& log)
    : def_(std::move(def)), log_(log), table_(std::make_unique<Table>()) {
  // The clock must be in place before read(), which may need it to name a damaged file.
  if (!def_.utc_now)
    def_.utc_now = [] { return std::chrono::system_clock::now(); };
  if (!def_.path.empty())
    read();
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::read() {
  std::error_code ec;
  const fs::file_status status = fs::status(def_.path, ec);
  if (!fs::exists(status))
    return;  // a new player: the defaults, and no file until a setting changes
  if (!fs::is_regular_file(status)) {
    log_.write("Settings file " + def_.path.string() +
               " is not a file; using the default settings, and they will not be saved");
    // With no path, change() still updates the settings in memory but never reaches write(), so
    // whatever is there stays untouched.
    def_.path.clear();
    return;
  }
  std::ifstream in(def_.path, std::ios::binary);
  std::stringstream text;
  if (in.is_open())
    text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    // Not damaged, only out of reach: never written over this launch.
    log_.write("Settings file " + def_.path.string() + " cannot be read (" + std::strerror(errno) +
               "); using the default settings, and they will not be saved");
    def_.path.clear();
    return;
  }
  try {
    // When parsing throws, the assignment does not happen: the table stays empty and no half-read
    // keys reach a later save.
    table_->table = toml::parse(text.str(), def_.path.string());
  } catch (const toml::parse_error& e) {
    move_aside("line " + std::to_string(e.source().begin.line) + ": " +
               std::string(e.description()));
    return;
  }
  const toml::table& t = table_->table;
  read_volume(t, kMusicVolume, settings_.music_volume, log_, def_.path);
  read_volume(t, kEffectsVolume, settings_.effects_volume, log_, def_.path);
  read_switch(t, kScreenShake, settings_.screen_shake, log_, def_.path);
  read_switch(t, kReducedFlashing, settings_.reduced_flashing, log_, def_.path);
  read_switch(t, kReminders, settings_.reminders, log_, def_.path);
  if (const toml::node* node = t.get(kLanguage)) {
    const std::optional<std::string> code = node->value_exact<std::string>();
    if (code && (*code == kSystemLanguage || is_shipped_language(*code))) {
      // Set only for a usable value. An unknown code or a wrong type leaves it false, so
      // adopt_stored_language() may still supply the choice.
      names_language_ = true;
      settings_.language = *code == kSystemLanguage ? "" : *code;
    } else {
      log_.write("Settings file " + def_.path.string() + ": language = " + shown(*node) +
                 " is not \"system\" or a language the game has; following the system");
    }
  }
}

void SettingsFile::move_aside(std::string_view why) {
  // The clock is read once, so all attempts share one stamp and differ only in the suffix: none,
  // then -1, -2 and so on up to -999.
  const std::string base = def_.path.string() + ".damaged-" + utc_file_stamp(def_.utc_now());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    // Never over an earlier copy: the player may still want it.
    if (::renameat2(AT_FDCWD, def_.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      // The path is kept here, so the next change writes a new file under the original name.
      log_.write("Settings file " + def_.path.string() + " is damaged (" + std::string(why) +
                 "); moved it aside as " + target + " and using the default settings");
      return;
    }
    // Only a taken name is worth another attempt; other errors would not go away with a new
    // suffix.
    if (errno != EEXIST)
      break;
  }
  // Left where it is and never written over this launch: the player's file is not lost.
  log_.write("Settings file " + def_.path.string() + " is damaged (" + std::string(why) +
             ") and could not be moved aside (" + std::strerror(errno) +
             "); using the default settings, and they will not be saved");
  def_.path.clear();
}

bool SettingsFile::change(const Settings& next) {
  if (next == settings_)
    return true;
  // Taken before the write, so a failed save does not undo the player's choice.
  settings_ = next;
  names_language_ = true;
  // Known keys are replaced inside the table that was read, which is how unknown ones survive.
  toml::table& t = table_->table;
  t.insert_or_assign(kMusicVolume, static_cast<std::int64_t>(settings_.music_volume));
  t.insert_or_assign(kEffectsVolume, static_cast<std::int64_t>(settings_.effects_volume));
  t.insert_or_assign(kScreenShake, settings_.screen_shake);
  t.insert_or_assign(kReducedFlashing, settings_.reduced_flashing);
  // The reverse of the mapping in read(): an empty language is stored as "system".
  t.insert_or_assign(
      kLanguage, settings_.language.empty() ? std::string(kSystemLanguage) : settings_.language);
  t.insert_or_assign(kReminders, settings_.reminders);
  return def_.path.empty() || write();
}

bool SettingsFile::write() {
  const fs::path folder = def_.path.parent_path();
  // In the same folder as the target, because rename cannot cross filesystems and replaces the old
  // file in one step only within one.
  const fs::path temporary =
      folder / (std::string(kTemporaryPrefix) + std::to_string(static_cast<long>(::getpid())));
  const auto fail = [&](const std::string& what) {
    if (what != last_failure_)
      log_.write("Settings file " + def_.path.string() + ": " + what +
                 "; the settings hold until the game ends");
    last_failure_ = what;
    return false;
  };
  std::string error;
  if (!folder.empty() && !make_folders(folder, error))
    return fail(error);
  std::ostringstream text;
  text << kHeader << table_->table << '\n';
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return fail("cannot write " + temporary.string() + " (" + std::strerror(errno) + ")");
  // The sync must come before the rename; otherwise a power cut could leave the final name on a
  // file whose contents never reached the disk.
  const bool written = write_all(fd, text.str()) && ::fsync(fd) == 0;
  // Saved because close and unlink may overwrite errno before the message is built.
  const int write_error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return fail("cannot write " + temporary.string() + " (" + std::strerror(write_error) + ")");
  }
  if (::rename(temporary.c_str(), def_.path.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temporary.c_str());
    return fail("cannot replace it (" + std::string(std::strerror(rename_error)) + ")");
  }
  // After a success, the same failure counts as new and is logged again.
  last_failure_.clear();
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the folder does not fail the save: the new file is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void adopt_stored_language(SettingsFile& settings, PreferenceStore& store, DebugLog& log) {
  if (settings.names_language())
    return;
  const std::string stored = store.get_string(kLanguagePreference);
  if (!is_shipped_language(stored))
    return;
  // Starts from a copy of all the settings, so only the language differs. If the write fails, the
  // choice holds for this launch and the stored key is still there for the next one.
  Settings moved = settings.settings();
  moved.language = stored;
  settings.change(moved);
  log.write("Settings: took the language \"" + stored + "\" from the preference store into " +
            (settings.path().empty() ? std::string("the settings") : settings.path().string()));
}

float flash_strength(engine::World& world) {
  return settings_of(world).reduced_flashing ? kReducedFlash : 1.0f;
}

const Settings& settings_of(engine::World& world) {
  // Static, so the returned reference outlives the call. With a SettingsFile present, the
  // reference is to its live settings and shows later changes, but must not outlast that object.
  static const Settings kDefaults{};
  const SettingsFile* file = world.services().find<SettingsFile>();
  return file ? file->settings() : kDefaults;
}

}  // namespace po
