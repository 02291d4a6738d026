#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/UiElement.h"

namespace engine {

// A line (or lines) of text in DejaVu Sans, placed in its rectangle: left, centre or right
// across, centred down. A shadow or an outline keeps it readable over busy art.
class UiText : public UiElement {
 public:
  enum class Align { Left, Centre, Right };

  // Scene data.
  std::string text;      // UTF-8; '\n' breaks lines
  float font_size = 32;  // logical pixels
  Color color;
  bool bold = false;
  Align align = Align::Centre;
  bool wrap = false;  // also breaks lines at words to fit the rectangle's width
  // A one-line text wider than its rectangle is drawn at the largest size that fits (never
  // larger than font_size), so a longer translation shrinks instead of running over its plate.
  bool fit_width = false;
  bool shadow = false;
  Color shadow_color{0, 0, 0, 160};
  Vec2 shadow_offset{2, 3};  // logical pixels, y down
  float outline = 0;         // logical pixels; 0: none
  Color outline_color{0, 0, 0, 255};
};

}  // namespace engine
