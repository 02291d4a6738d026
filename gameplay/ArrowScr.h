#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace po {

// An arrow that hangs still for 1 to 3 s, shows its first child as a warning, and a second
// later shoots straight down at 10 units per second. It leaves whatever hazard it was mounted
// on for the hazard container "BlockMain". Needs a first child and a RigidBody.
class ArrowScr : public engine::Behaviour {
 public:
  void on_started() override;

 private:
  engine::Sequence Rand();
};

}  // namespace po
