#pragma once

#include <cstdint>
#include <limits>

#include "gameplay/AutoPilot.h"

namespace engine {
class World;
}

namespace po {

// Plays one run after another with the autopilot, as a player at the keyboard would: Start on
// the start scene, the autopilot steering in the play scene, after the death Enter (the round
// button: the result, or the continue offer) and then Escape until the run has left (which
// turns the offer down), Start again after a run. It waits a moment on each screen, as a player
// reads it. The presses go into the frame's input between frames, where the window's and a
// script's do; the autopilot steers as a system of the world.
class AutoplayDriver {
 public:
  // Adds `pilot` to the world's systems; both must outlive the world's frames.
  AutoplayDriver(engine::World& world, AutoPilot& pilot);
  // Takes the pilot out of the world's systems again.
  ~AutoplayDriver();
  AutoplayDriver(const AutoplayDriver&) = delete;
  AutoplayDriver& operator=(const AutoplayDriver&) = delete;

  // Between frames, after the window has fed its input.
  void feed(engine::World& world);

 private:
  // How long it stays on a screen before it presses on.
  static constexpr double kReadSeconds = 1.0;

  // Set at construction.
  engine::World& world_;
  AutoPilot& pilot_;
  // Runtime state: the scene load it last saw, when it last pressed (or the scene loaded, or
  // the head was last seen unhurt; game time), and how often it pressed in this scene.
  std::uint64_t seen_load_ = std::numeric_limits<std::uint64_t>::max();
  double pressed_at_ = 0;
  int presses_ = 0;
};

}  // namespace po
