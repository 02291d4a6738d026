#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"
#include "gameplay/HazardMotion.h"

namespace po {

// Spins at 50..149 degrees per second and, after 1 or 2 s, pulses for a second before it
// grows to its full size of 0.3.
class ViliScr : public engine::Behaviour {
 public:
  // The sizes its pulse goes through (pulse_then_grow).
  static constexpr SizePulse kPulse{0.21f, 0.2f, 0.3f};

  // Draws the spin direction.
  void on_created() override;
  void on_started() override;
  void on_frame() override;

  // Spin direction, +1 or -1.
  int x = 1;

 private:
  engine::Sequence Rand();
};

}  // namespace po
