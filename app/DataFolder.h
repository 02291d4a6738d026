#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"

namespace po {

// The game's own files: the stores and the lock in the data folder, the debug log in the log
// folder (the same folder with --data-dir).
inline constexpr std::string_view kStoreFile = "prefs.sqlite3";
inline constexpr std::string_view kServicesFile = "services.sqlite3";
// The reminders a windowed game schedules.
inline constexpr std::string_view kRemindersFile = "reminders.sqlite3";
// Every finished run, for the statistics screen and --export-history.
inline constexpr std::string_view kHistoryFile = "history.sqlite3";
inline constexpr std::string_view kLockFile = "pumpkin-orbit.lock";
inline constexpr std::string_view kLogFile = "pumpkin-orbit.log";

// Makes `dir` and any missing folder above it. Each folder made here is private to the user
// (0700), as the XDG rules ask; a folder that already exists keeps its mode (a shared sticky
// folder stays sticky, a read-only one stays read-only). False with `error` set when `dir`
// cannot be made or is not a folder.
bool make_private_folder(const std::filesystem::path& dir, std::string& error);

// Whether `output` is, or leads through symlinks to, one of the game's own files: a store or
// its -wal, -shm or -journal file, a store moved aside as `*.damaged-*`, the lock, the debug
// log or its older copy `pumpkin-orbit.log.1`. Symlinks are followed in the folders and in the
// last name (even one pointing at a file not made yet), and an existing file is also compared
// by identity, so a hard link is caught too. Returns the own file's name, or nothing.
// In `config_dir` (when given) the settings file, its temporary file while it is written and any
// copy moved aside are the game's own too.
std::optional<std::string> own_file_at(const std::filesystem::path& output,
                                       const std::filesystem::path& data_dir,
                                       const std::filesystem::path& log_dir,
                                       const std::filesystem::path& config_dir = {});

// One line (without the program prefix) refusing the first output of the command line
// (--events, --screenshot, --record, --export-history) that is one of the game's own files or
// the input script itself; nothing when none is.
std::optional<std::string> refuse_own_file_outputs(const CommandLine& command_line);

}  // namespace po
