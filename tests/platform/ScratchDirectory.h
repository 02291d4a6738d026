#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace po::test {

// A fresh directory under /tmp for one test, removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = "/tmp/po_platform_test_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a regular file; a directory or a missing file reads as a marker text.
inline std::string read_bytes(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) {
    return std::filesystem::is_directory(path) ? "<directory>" : "<missing>";
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The wall clock the store sees in tests: 22 December 2026, 22:30:00 UTC.
inline std::chrono::system_clock::time_point fixed_utc_now() {
  namespace chrono = std::chrono;
  return chrono::sys_days{chrono::year{2026} / chrono::December / 22} + chrono::hours{22} +
         chrono::minutes{30};
}

}  // namespace po::test
