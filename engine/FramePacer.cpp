#include "engine/FramePacer.h"

#include <SDL.h>

#include <cassert>
#include <cmath>
#include <utility>

namespace engine {

FramePacer::FramePacer(Def def) : FramePacer(def, sdl_clock()) {}

FramePacer::FramePacer(Def def, Clock clock)
    : clock_(std::move(clock)),
      period_(static_cast<std::uint64_t>(
          std::llround(static_cast<double>(clock_.ticks_per_second) / def.frames_per_second))),
      uncapped_(def.uncapped) {
  assert(def.frames_per_second > 0 && clock_.now && clock_.sleep && period_ > 0);
}

void FramePacer::wait() {
  pace();
  const std::uint64_t now = clock_.now();
  if (last_return_ != 0) {
    last_frame_seconds_ =
        static_cast<double>(now - last_return_) / static_cast<double>(clock_.ticks_per_second);
  }
  last_return_ = now;
}

void FramePacer::pace() {
  const std::uint64_t now = clock_.now();
  if (uncapped_ || deadline_ == 0) {
    deadline_ = now + period_;
    return;
  }
  if (now >= deadline_) {
    // A frame that ran long is not made up for by rushing the next ones: after a stall (a
    // dragged window, a slow disk) the count starts again from now. A little lateness is
    // carried, so the average rate stays exact.
    deadline_ = now - deadline_ >= period_ ? now + period_ : deadline_ + period_;
    return;
  }
  clock_.sleep(deadline_ - now);
  deadline_ += period_;
}

FramePacer::Clock FramePacer::sdl_clock() {
  Clock c;
  c.now = [] { return static_cast<std::uint64_t>(SDL_GetPerformanceCounter()); };
  c.ticks_per_second = SDL_GetPerformanceFrequency();
  const std::uint64_t frequency = c.ticks_per_second;
  // SDL_Delay may oversleep; sleep a millisecond short of the deadline and spin the rest, which
  // costs about a millisecond of one core per frame.
  c.sleep = [frequency](std::uint64_t ticks) {
    const std::uint64_t end = SDL_GetPerformanceCounter() + ticks;
    const std::uint64_t ms = ticks * 1000 / frequency;
    if (ms > 1)
      SDL_Delay(static_cast<Uint32>(ms - 1));
    while (SDL_GetPerformanceCounter() < end) {
    }
  };
  return c;
}

}  // namespace engine
