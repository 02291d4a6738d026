#pragma once

#include "engine/Behaviour.h"
#include "gameplay/HazardMotion.h"

namespace po {

// A fast spinner (150..249 degrees per second, drawn each frame) that also falls at a random
// rate. Needs a RigidBody on its object.
class swordScr : public engine::Behaviour {
 public:
  // Draws the spin direction, then the fall rate.
  void on_created() override;
  // Hands a rate drawn before the body existed to the body.
  void on_started() override;
  void on_frame() override;

  // Spin direction, +1 or -1.
  int x = 1;

 private:
  FallRate fall_rate_;
};

}  // namespace po
