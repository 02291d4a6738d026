#pragma once

#include "engine/Behaviour.h"

namespace po {

// Pages a three-page panel with its two arrow buttons. The page goes to the integer animation
// parameter "st" of the Animator on this object. The index is this component's own: the
// panel's drag and swipe components keep theirs, and none of them reads another's.
class SetAnimSt : public engine::Behaviour {
 public:
  // Bound to the arrow buttons' clicks in scene assembly. Each writes the parameter, also when
  // the page was already the last (or first) one.
  void right();
  void left();

 private:
  void show_page();

  // Current page, 0 to 2; starts afresh with the scene.
  int st = 0;
};

}  // namespace po
