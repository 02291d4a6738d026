#pragma once

#include "engine/Behaviour.h"
#include "gameplay/HazardMotion.h"

namespace po {

// Makes its object fall at a random rate: 0.1 to 0.7 times normal gravity, in tenths. Needs a
// RigidBody on its object.
class MoveSkull : public engine::Behaviour {
 public:
  // Draws the fall rate.
  void on_created() override;
  // Hands a rate drawn before the body existed to the body.
  void on_started() override;

 private:
  FallRate fall_rate_;
};

}  // namespace po
