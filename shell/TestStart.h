#pragma once

#include "engine/Behaviour.h"

namespace po {

// A test aid: when its object starts it overwrites the stored progress with a known set
// (750 coins, every power-up at level 1, best time 0, only the first head open), so a tester
// can try the shop and the heads from a fixed point. Not part of any shipped scene.
class TestStart : public engine::Behaviour {
 public:
  void on_started() override;
};

}  // namespace po
