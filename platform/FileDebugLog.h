#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/DebugLog.h"
#include "platform/UtcTime.h"

namespace po {

// The desktop debug log: every line goes to stderr and is appended to a log file beside the
// player's data, and is handed to an optional tap (the game forwards it to its event log).
// Lines are written straight to the file descriptors, unbuffered, so a crash loses none of
// the lines that led up to it.
//
// In the file each line starts with the UTC time it was written (`2026-10-31T20:00:00Z `);
// stderr and the tap get the line word for word. The file never grows much past `max_bytes`:
// a line that would take it past is written to a fresh file, and the full one is kept as
// `<file>.1`, replacing the one kept before.
class FileDebugLog final : public DebugLog {
 public:
  using Tap = std::function<void(std::string_view line)>;

  static constexpr std::uint64_t kDefaultMaxBytes = 1 << 20;

  struct Def {
    std::filesystem::path path;
    // Stamps the lines of the file; empty: the system clock.
    UtcClock utc_now;
    std::uint64_t max_bytes = kDefaultMaxBytes;
  };

  // Opens the file for appending, creating it readable by the player only. When it cannot be
  // opened, says so once on stderr and keeps logging to stderr and the tap.
  explicit FileDebugLog(Def def, Tap tap = {});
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
  // Opens the file at the path for appending; says on stderr when it cannot.
  void open_file();
  // Makes room for `bytes` more: keeps the full file as `<file>.1` and starts a fresh one.
  void rotate_for(std::uint64_t bytes);

  // Set at construction.
  Def def_;
  // -1 when the file could not be opened.
  int fd_ = -1;
  // May be empty.
  Tap tap_;
};

}  // namespace po
