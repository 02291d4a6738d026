#pragma once

#include "engine/Behaviour.h"

namespace engine {
class UiText;
}

namespace po {

// Shows the latest and the best stored times in the after-run scene, once, when it starts.
class SetRezult : public engine::Behaviour {
 public:
  void on_started() override;

  // Scene data: the two texts; either may be null.
  engine::UiText* last = nullptr;
  engine::UiText* best = nullptr;
};

}  // namespace po
