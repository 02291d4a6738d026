#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"
#include "gameplay/HazardMotion.h"

namespace po {

// After 1 or 2 s the object flickers between two small sizes for a second and then grows to
// its full size of 0.3: a hazard that suddenly becomes bigger than it looked.
class LampRandom : public engine::Behaviour {
 public:
  // The sizes its pulse goes through (pulse_then_grow).
  static constexpr SizePulse kPulse{0.15f, 0.2f, 0.3f};

  void on_started() override;

 private:
  engine::Sequence Rand();
};

}  // namespace po
