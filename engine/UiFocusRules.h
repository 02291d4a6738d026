#pragma once

#include "engine/Behaviour.h"

namespace engine {

class UiButton;

// How a screen's keyboard and gamepad focus departs from the automatic one (every active,
// interactable, focusable button in reading order). One per scene, set in scene assembly; a
// scene without one gets the automatic focus with no start button.
class UiFocusRules : public Behaviour {
 public:
  // Scene data; the buttons are null or on this scene's objects.
  // Where the focus starts, and what Enter, Space and the pad's south button press while the
  // ring is hidden; null: the first button in reading order.
  UiButton* default_focus = nullptr;
  // What the pad's Start button presses while no modal layer is open; null: nothing.
  UiButton* start_button = nullptr;
  // False where the arrows have a job of their own (steering): outside a modal layer they leave
  // the focus alone, and entering the scene hides the ring.
  bool arrows_move_focus = true;
};

}  // namespace engine
