#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Holds a windowed game to a steady number of frames per second of real time. It only ever
// waits: game time is the world's business and moves one fixed step per frame regardless, so
// a slow machine plays slower, never jumpier.
class FramePacer {
 public:
  // Where the pacer reads time and how it waits; SDL's high-resolution counter by default.
  struct Clock {
    std::function<std::uint64_t()> now;  // ticks
    std::uint64_t ticks_per_second = 0;
    std::function<void(std::uint64_t ticks)> sleep;  // may return a little early or late
  };

  struct Def {
    double frames_per_second = 60;
    bool uncapped = false;  // never wait: run as fast as the machine allows
  };

  explicit FramePacer(Def def);
  FramePacer(Def def, Clock clock);

  // Call once per frame after present(): returns when the next frame is due. The first call
  // only starts the count.
  void wait();

  bool uncapped() const { return uncapped_; }
  // Real seconds between the last two returns from wait(): how long a frame took on the
  // screen; 0 until two frames have passed.
  double last_frame_seconds() const { return last_frame_seconds_; }
  void set_uncapped(bool uncapped) { uncapped_ = uncapped; }

 private:
  static Clock sdl_clock();
  // Waits until the next frame is due.
  void pace();

  Clock clock_;
  std::uint64_t period_;  // ticks per frame
  bool uncapped_;
  // When the next frame is due; 0 before the first wait.
  std::uint64_t deadline_ = 0;
  // When wait() last returned; 0 before the first wait.
  std::uint64_t last_return_ = 0;
  double last_frame_seconds_ = 0;
};

}  // namespace engine
