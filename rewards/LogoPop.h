#pragma once

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiElement;
}

namespace po {

// The current head's picture greets every new head: on pop() the UI element on its object
// jumps to `swell` times its size and settles back with a little bounce within `seconds`.
// Looks only.
class LogoPop : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  // Starts the pop; before the object has started (the scene's first picture) it does nothing.
  void pop();

  // Scene data.
  float swell = 1.35f;
  float seconds = 0.45f;

 private:
  void pose();

  // Null until started: the element and its rectangle as the scene made it.
  engine::UiElement* element_ = nullptr;
  engine::UiRect base_;
  float age_ = 0;
};

}  // namespace po
