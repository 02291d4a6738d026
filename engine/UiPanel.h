#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/UiElement.h"

namespace engine {

// A backing for other UI: a rounded rectangle with an optional border inside its edge, or a
// sprite stretched over the rectangle (tinted by `color`) when one is given. Reacts to a button
// on its object the way a UiImage does.
class UiPanel : public UiElement {
 public:
  // Scene data.
  Color color{20, 12, 48, 230};
  float corner_radius = 16;  // logical pixels
  Color border_color{255, 255, 255, 255};
  float border_width = 0;  // logical pixels; 0: no border
  std::string sprite;      // optional, relative to the asset root
};

}  // namespace engine
