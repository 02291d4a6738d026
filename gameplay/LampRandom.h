#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace po {

// After 1 or 2 s the object flickers between two small sizes for a second and then grows to
// its full size of 0.3: a hazard that suddenly becomes bigger than it looked.
class LampRandom : public engine::Behaviour {
 public:
  void on_started() override;

 private:
  engine::Sequence Rand();
};

}  // namespace po
