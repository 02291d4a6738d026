#pragma once

#include "engine/Behaviour.h"

namespace po {

// Spins at a rate drawn anew each frame from 50..149 degrees per second.
class MetlaRotet : public engine::Behaviour {
 public:
  // Draws the spin direction.
  void on_created() override;
  void on_frame() override;

  // Spin direction, +1 or -1.
  int x = 1;
};

}  // namespace po
