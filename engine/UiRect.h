#pragma once

#include "engine/Math.h"

namespace engine {

// A rectangle of the UI in logical screen pixels (540×960, origin top left, y down), given by
// its centre and size so that layouts read as "centred at".
struct UiRect {
  float x = 0;  // centre
  float y = 0;
  float width = 0;
  float height = 0;

  Vec2 centre() const { return {x, y}; }
  float left() const { return x - width * 0.5f; }
  float top() const { return y - height * 0.5f; }
  // Edges count as inside, so a tap on a button's very border still hits it.
  bool contains(Vec2 p) const {
    return p.x >= left() && p.x <= left() + width && p.y >= top() && p.y <= top() + height;
  }
};

}  // namespace engine
