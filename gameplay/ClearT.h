#pragma once

#include "engine/Behaviour.h"

namespace po {

// Clears what the advertising controller carries into the next play scene, so that the next
// run starts at 0 s with its continue offer available.
class ClearT : public engine::Behaviour {
 public:
  // Without the controller (the start scene was never loaded) there is nothing to clear.
  void Cl();
};

}  // namespace po
