#pragma once

#include "engine/Behaviour.h"

namespace po {

// The restart button: a new run from 0 s, whatever a continue had carried over.
class Restart : public engine::Behaviour {
 public:
  // Bound to the button's click in scene assembly. Without the advertising controller it logs
  // and loads the play scene itself.
  void Rest();
};

}  // namespace po
