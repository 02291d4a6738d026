#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace po {

// A frame-rate readout in the UiText on its own object. About ten times a second it moves a
// running average a tenth of the way toward the length of the current frame and shows its
// inverse; the average starts at 0, so the first value shown is ten times the true rate.
class fps : public engine::Behaviour {
 public:
  void on_frame() override;

  // Smoothed frame time in seconds.
  float deltaTime = 0;

 private:
  // One refresh, then a tenth of a second of rest.
  engine::Sequence Stop();

  // True when a refresh may begin.
  bool set = true;
};

}  // namespace po
