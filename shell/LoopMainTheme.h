#pragma once

#include <functional>

#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
}

namespace po {

// The run's theme: plays the music source on its own object when the object starts, looping
// for as long as the run lasts. The track's first bar is an intro heard once: the mixer loops
// from the sample its file names as the loop start, sample-exact, so nothing needs watching per
// frame and no frame's delay can open a gap at the seam. What it watches per frame, after all
// other per-frame work, is the end of the run: the theme stops the frame the head dies.
class LoopMainTheme : public engine::Behaviour {
 public:
  void on_started() override;
  void on_after_frame() override;

  // Set in scene assembly: whether the run is over. Empty: the theme plays until its object
  // goes (or someone stops its source).
  std::function<bool()> run_over;

 private:
  // Taken from its own object when it starts; null when the object has no audio source.
  engine::AudioSource* audioSource = nullptr;
};

}  // namespace po
