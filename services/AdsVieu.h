#pragma once

#include "engine/Behaviour.h"

namespace po {

// Keeps the `adsView` counter: gives it its first value, hides its own object and reports the
// counter to the debug log.
class AdsVieu : public engine::Behaviour {
 public:
  void on_started() override;
};

}  // namespace po
