#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/DebugLog.h"

namespace po {

// The desktop debug log: every line goes to stderr and is appended to a log file beside the
// player's data, and is handed to an optional tap (the game forwards it to its event log).
// Lines are written straight to the file descriptors, unbuffered, so a crash loses none of
// the lines that led up to it.
class FileDebugLog final : public DebugLog {
 public:
  using Tap = std::function<void(std::string_view line)>;

  // Opens `path` for appending, creating it readable by the player only. When it cannot be
  // opened, says so once on stderr and keeps logging to stderr and the tap.
  explicit FileDebugLog(const std::filesystem::path& path, Tap tap = {});
  ~FileDebugLog() override;
  FileDebugLog(const FileDebugLog&) = delete;
  FileDebugLog& operator=(const FileDebugLog&) = delete;

  // Writes `line` and a newline; a line that cannot be written is dropped.
  void write(std::string_view line) override;

  // Replaces the tap given at construction (or adds one).
  void set_tap(Tap tap);
  // False when the log file could not be opened.
  bool has_file() const { return fd_ >= 0; }

 private:
  // -1 when the file could not be opened.
  int fd_ = -1;
  // May be empty.
  Tap tap_;
};

}  // namespace po
