#pragma once

#include "engine/Behaviour.h"

namespace po {

class RotatorCsr;

// A fixed-direction steering button (one per direction): a press selects its direction and
// starts a stopped rotor. Pressing the button of the current direction changes nothing else.
class ButScr : public engine::Behaviour {
 public:
  // The press, when the pointer goes down on the button.
  void on_pointer_down() override;
  // Release and click do nothing; the press does it all.
  void clic() {}

  // Scene data: the rotor it steers and the direction it selects, -1 or +1.
  RotatorCsr* rotatorCsr = nullptr;
  int state = 0;
};

}  // namespace po
