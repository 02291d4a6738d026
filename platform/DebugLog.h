#pragma once

#include <string_view>

namespace po {

// The platform's debug log: diagnostic lines for developers, never shown to the player.
class DebugLog {
 public:
  virtual ~DebugLog() = default;
  // Writes one line. A log that cannot be written drops the line silently.
  virtual void write(std::string_view line) = 0;
};

}  // namespace po
