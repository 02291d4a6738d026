#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace po {

// Sways its object sideways while it falls, reversing whenever the whole-number part of its
// x (fraction dropped toward zero) reaches a mark `mv` either side of the whole-number part of
// its starting x. Because of that truncation the band depends on the lane: lanes near the
// middle sway between -1 and +1, the outer lanes over one unit on their own side.
class CotlsMove : public engine::Behaviour {
 public:
  // Remembers the starting position.
  void on_started() override;
  void on_frame() override;

  // World position when the object started.
  engine::Vec2 pos;
  // False: moving left; true: moving right.
  bool block = false;
  // Half-width of the sway, world units.
  float mv = 1;
  // Sway speed, world units per second.
  float speed = 1;
};

}  // namespace po
