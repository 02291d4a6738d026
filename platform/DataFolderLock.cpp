#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace po {

namespace {

// The id a holder wrote into the lock file, when it reads as one.
std::optional<long> read_holder(int fd) {
  char text[32] = {};
  const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
  if (count <= 0) {
    return std::nullopt;
  }
  std::string_view digits(text, static_cast<std::size_t>(count));
  while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' ')) {
    digits.remove_suffix(1);
  }
  long id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() || id <= 0) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

DataFolderLock DataFolderLock::acquire(const std::filesystem::path& lock_file) {
  DataFolderLock lock;
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.error_ = std::strerror(errno);
    return lock;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int lock_error = errno;
    if (lock_error == EWOULDBLOCK) {
      lock.state_ = State::kInUse;
      lock.holder_ = read_holder(fd);
    } else {
      lock.error_ = std::strerror(lock_error);
    }
    ::close(fd);
    return lock;
  }
  lock.state_ = State::kHeld;
  lock.fd_ = fd;
  // Only a help for the message a second copy prints; failing to write it changes nothing.
  const std::string id = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, id.data(), id.size(), 0);
  }
  return lock;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) {
    // Emptied first: an id left behind would name a process that no longer holds anything.
    [[maybe_unused]] const int truncated = ::ftruncate(fd_, 0);
    ::close(fd_);
  }
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      holder_(other.holder_),
      error_(std::move(other.error_)) {}

}  // namespace po
