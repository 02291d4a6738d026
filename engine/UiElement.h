#pragma once

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {

// What every piece of UI has: its own rectangle on the screen (the object's transform plays no
// part) and an order. UI draws after the world, by order then creation, later on top.
class UiElement : public Behaviour {
 public:
  // Scene data.
  UiRect rect;
  int order = 0;
};

}  // namespace engine
