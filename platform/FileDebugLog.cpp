#include "platform/FileDebugLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

FileDebugLog::FileDebugLog(Def def, Tap tap) : def_(std::move(def)), tap_(std::move(tap)) {
  if (!def_.utc_now) {
    def_.utc_now = [] { return std::chrono::system_clock::now(); };
  }
  open_file();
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
    const std::string stamped = utc_iso_time(def_.utc_now()) + " " + text;
    rotate_for(stamped.size());
    if (fd_ >= 0) {
      write_all(fd_, stamped);
    }
  }
  if (tap_) {
    tap_(line);
  }
}

void FileDebugLog::set_tap(Tap tap) {
  tap_ = std::move(tap);
}

void FileDebugLog::open_file() {
  fd_ = ::open(def_.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    write_all(STDERR_FILENO, "Could not open log file " + def_.path.string() + " (" +
                                 std::strerror(errno) + "); logging to stderr only\n");
  }
}

void FileDebugLog::rotate_for(std::uint64_t bytes) {
  struct stat held {};
  if (::fstat(fd_, &held) != 0 || held.st_size == 0 ||
      static_cast<std::uint64_t>(held.st_size) + bytes <= def_.max_bytes) {
    return;
  }
  // Another launch writing the same log may have kept the file already: then this one only
  // follows it to the fresh file.
  struct stat named {};
  const bool still_named = ::stat(def_.path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                           named.st_ino == held.st_ino;
  if (still_named) {
    const std::string kept = def_.path.string() + ".1";
    if (std::rename(def_.path.c_str(), kept.c_str()) != 0) {
      return;  // Keeps appending: a long log is better than a lost one.
    }
  }
  ::close(fd_);
  open_file();
}

}  // namespace po
