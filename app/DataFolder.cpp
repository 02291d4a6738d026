#include "app/DataFolder.h"

#include "app/InputScript.h"
#include "platform/SettingsFile.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace po {

namespace {

namespace fs = std::filesystem;

// Enough for any real chain of links; a loop gives up here and is compared as it stands.
constexpr int kMaxSymlinkHops = 40;

bool is_data_file(std::string_view name) {
  for (const std::string_view store : {kStoreFile, kServicesFile, kRemindersFile, kHistoryFile}) {
    if (!name.starts_with(store)) {
      continue;
    }
    const std::string_view rest = name.substr(store.size());
    if (rest.empty() || rest == "-wal" || rest == "-shm" || rest == "-journal") {
      return true;
    }
  }
  // The stores move a file they cannot read aside under this mark, and nothing may touch it.
  return name == kLockFile || name.find(".damaged-") != std::string_view::npos;
}

bool is_config_file(std::string_view name) {
  return name == SettingsFile::kFileName || name.starts_with(SettingsFile::kTemporaryPrefix) ||
         name.starts_with(std::string(SettingsFile::kFileName) + ".damaged-");
}

bool is_log_file(std::string_view name) {
  return name == kLogFile || name == std::string(kLogFile) + ".1";
}

// `path` made absolute with every symlink resolved: those in its folders, and a chain of them in
// its last name even when the chain ends at a file that does not exist yet.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) {
    p = path;
  }
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) {
      break;
    }
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) {
      break;
    }
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : canonical;
}

// Whether two paths name one file: the same place once every symlink is resolved, or, for
// files that exist, the same file (a hard link).
bool same_file(const fs::path& a, const fs::path& b) {
  if (resolved(a) == resolved(b)) {
    return true;
  }
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace

bool make_private_folder(const fs::path& dir, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = "cannot use the folder " + dir.string() + ": " + why;
    return false;
  };
  if (dir.empty()) {
    return fail("no folder given");
  }
  // Make each missing folder from the top down, so that exactly the ones made here are
  // made private, and an existing one is never touched.
  fs::path made;
  for (const fs::path& part : dir.lexically_normal()) {
    made /= part;
    if (part.empty()) {
      continue;
    }
    if (::mkdir(made.c_str(), 0700) == 0) {
      // mkdir's mode passes through the umask; the folder is the user's alone either way.
      ::chmod(made.c_str(), 0700);
      continue;
    }
    const int mkdir_error = errno;
    std::error_code ec;
    // An existing folder may answer "permission denied" rather than "exists" when its parent
    // cannot be written; it is used as it is.
    if (mkdir_error != EEXIST && !fs::is_directory(made, ec)) {
      return fail(std::strerror(mkdir_error));
    }
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    return fail(ec ? ec.message() : std::string("not a folder"));
  }
  return true;
}

std::optional<std::string> own_file_at(const fs::path& output, const fs::path& data_dir,
                                       const fs::path& log_dir, const fs::path& config_dir) {
  const fs::path target = resolved(output);
  std::vector<std::pair<fs::path, bool (*)(std::string_view)>> folders = {
      {resolved(data_dir), &is_data_file}, {resolved(log_dir), &is_log_file}};
  if (!config_dir.empty())
    folders.emplace_back(resolved(config_dir), &is_config_file);
  for (const auto& [folder, is_own] : folders) {
    if (target.parent_path() == folder && is_own(target.filename().string())) {
      return target.filename().string();
    }
  }
  // A hard link (or a second mount) reaches an existing own file under another path.
  std::error_code ec;
  if (!fs::exists(target, ec)) {
    return std::nullopt;
  }
  for (const auto& [folder, is_own] : folders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (is_own(name) && fs::equivalent(entry.path(), target, ec)) {
        return name;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> refuse_own_file_outputs(const CommandLine& command_line) {
  std::vector<std::pair<std::string, fs::path>> outputs;
  if (command_line.events_file) {
    outputs.emplace_back("--events", *command_line.events_file);
  }
  for (const ScreenshotRequest& screenshot : command_line.screenshots) {
    outputs.emplace_back("--screenshot", screenshot.path);
  }
  if (command_line.record_file) {
    outputs.emplace_back("--record", *command_line.record_file);
  }
  if (command_line.export_history) {
    outputs.emplace_back("--export-history", *command_line.export_history);
  }
  for (const auto& [flag, path] : outputs) {
    if (const std::optional<std::string> own = own_file_at(
            path, command_line.data_dir, command_line.log_dir, command_line.config_dir)) {
      return flag + " " + po::quoted(path.string()) + " is the game's own file " + *own +
             "; give another path";
    }
    // Writing the event log or a screenshot over the script being played would lose the
    // player's script: opening the output empties it.
    if (command_line.input_file && same_file(path, *command_line.input_file)) {
      return flag + " " + po::quoted(path.string()) + " is the input script " +
             po::quoted(command_line.input_file->string()) + "; give another path";
    }
  }
  return std::nullopt;
}

}  // namespace po
