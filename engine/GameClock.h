#pragma once

#include <cstdint>

namespace engine {

// Game time counted in whole frames of a fixed step, so it never drifts and never depends
// on the display. Only the world advances it.
class GameClock {
 public:
  explicit GameClock(double step_seconds = 1.0 / 60.0) : step_(step_seconds) {}

  std::int64_t frame() const { return frame_; }
  double step() const { return step_; }
  // Game time at the start of the current frame.
  double time() const { return static_cast<double>(frame_) * step_; }
  void advance() { ++frame_; }

 private:
  double step_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
