#pragma once

#include "engine/Behaviour.h"

namespace po {

// Pages a three-page panel with its two arrow buttons. The integer animation parameter "st" of
// the Animator on this object is the page the panel shows; each press steps from it, so the
// arrows agree with the panel's drags and swipes, which step from the same parameter.
class SetAnimSt : public engine::Behaviour {
 public:
  // Bound to the arrow buttons' clicks in scene assembly. Each writes the parameter, also when
  // the page was already the last (or first) one.
  void right();
  void left();

 private:
  void turn(int by);
};

}  // namespace po
