#pragma once

#include "engine/Behaviour.h"

namespace po {

class SetHead;

// The control in an open head's cell that makes that head the current one.
class SelectHead : public engine::Behaviour {
 public:
  // Bound to the control's click in scene assembly. Stores `head_id` under `head`, logs
  // `head_selected` and shows the head on `setHead` at once. The control only exists in an
  // open cell; a locked head (a stale cell) is refused with a log line, so a head is never
  // worn before it was won or paid for.
  void Select();

  // Scene data: the head of this cell, and the picture of the current head on this screen
  // (null: nothing to refresh).
  int head_id = 0;
  SetHead* setHead = nullptr;
};

}  // namespace po
