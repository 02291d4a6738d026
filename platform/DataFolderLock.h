#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace po {

// One running game per data folder: an advisory lock (flock) on a lock file in the folder,
// held for the whole launch. The kernel lets go when the process ends however it ends, so a
// crash never leaves the folder locked; a stale lock file on disk means nothing by itself.
class DataFolderLock {
 public:
  enum class State {
    kHeld,         // this process holds the lock until the object goes
    kInUse,        // another process holds it: this one must not touch the folder
    kUnavailable,  // the lock file cannot be opened (a read-only folder): see error()
  };

  // Opens (creating it readable by the user only) and locks `lock_file` without waiting. While
  // held, the file holds this process's id, so that a second copy can say which one runs.
  static DataFolderLock acquire(const std::filesystem::path& lock_file);

  ~DataFolderLock();
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&&) = delete;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // kInUse: the id the holder wrote, when it could be read.
  std::optional<long> holder() const { return holder_; }
  // kUnavailable: why, such as "Permission denied".
  const std::string& error() const { return error_; }

 private:
  DataFolderLock() = default;

  State state_ = State::kUnavailable;
  // Open while the lock is held, -1 otherwise.
  int fd_ = -1;
  std::optional<long> holder_;
  std::string error_;
};

}  // namespace po
