#pragma once

#include "engine/Behaviour.h"

namespace po {

// Removes a falling object once it is below the play area (world y under -6).
class DestroObj : public engine::Behaviour {
 public:
  void on_frame() override;
};

}  // namespace po
