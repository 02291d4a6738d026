#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DebugLog.h"

namespace po {

// Keeps every line in order so tests can check what was reported.
class MemoryDebugLog final : public DebugLog {
 public:
  void write(std::string_view line) override { lines_.emplace_back(line); }

  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace po
