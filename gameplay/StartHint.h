#pragma once

#include "engine/Behaviour.h"

namespace po {

class RotatorCsr;

// The "how to start" line of the play scene: it stays while the head waits for its first
// steering input and fades out once the rotor turns, or once the head dies.
class StartHint : public engine::Behaviour {
 public:
  void on_frame() override;

  // Set in scene assembly.
  RotatorCsr* rotatorCsr = nullptr;
  float fade_seconds = 0.4f;

 private:
  float fade_ = 1;  // 1 fully shown, 0 gone
};

}  // namespace po
