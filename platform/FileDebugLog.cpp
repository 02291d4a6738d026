#include "platform/FileDebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace po {
namespace {

// Writes all of `text`, retrying short writes and interruptions; gives up on any other error.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

FileDebugLog::FileDebugLog(const std::filesystem::path& path, Tap tap) : tap_(std::move(tap)) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    write_all(STDERR_FILENO, "Could not open log file " + path.string() + " (" +
                                 std::strerror(errno) + "); logging to stderr only\n");
  }
}

FileDebugLog::~FileDebugLog() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void FileDebugLog::write(std::string_view line) {
  // One write per destination keeps the line whole even when another process appends too.
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  write_all(STDERR_FILENO, text);
  if (fd_ >= 0) {
    write_all(fd_, text);
  }
  if (tap_) {
    tap_(line);
  }
}

void FileDebugLog::set_tap(Tap tap) {
  tap_ = std::move(tap);
}

}  // namespace po
