#pragma once

#include "engine/Behaviour.h"

namespace po {

// A tap sound: whenever the pointer goes down (a touch begins) anywhere on the screen, the
// AudioSource on this object plays.
class TupL : public engine::Behaviour {
 public:
  void on_frame() override;
};

}  // namespace po
