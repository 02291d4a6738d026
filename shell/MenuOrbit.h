#pragma once

#include "engine/Behaviour.h"

namespace po {

// The start scene's pumpkin circles its orbit on its own, slowly, to show what the game is
// about before the first run.
class MenuOrbit : public engine::Behaviour {
 public:
  void on_frame() override;

  // Set in scene assembly: degrees a second, positive counter-clockwise.
  float degrees_per_second = 40;
};

}  // namespace po
