#pragma once

#include <cstdint>

namespace engine {

// Game time counted in whole frames of a fixed step, so it never drifts and never depends
// on the display. Only the world advances it. Frames always count; game time counts only the
// frames in which the game moved (see World::set_held).
class GameClock {
 public:
  explicit GameClock(double step_seconds = 1.0 / 60.0) : step_(step_seconds) {}

  std::int64_t frame() const { return frame_; }
  double step() const { return step_; }
  // Game time at the start of the current frame.
  double time() const { return static_cast<double>(moving_frames_) * step_; }
  // `moved`: the frame that ends moved the game on, so its step counts as game time.
  void advance(bool moved = true) {
    ++frame_;
    if (moved)
      ++moving_frames_;
  }

 private:
  double step_;
  std::int64_t frame_ = 0;
  std::int64_t moving_frames_ = 0;
};

}  // namespace engine
