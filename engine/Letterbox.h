#pragma once

#include <algorithm>

#include "engine/Math.h"

namespace engine {

// The game is drawn on a 540×960 logical portrait screen, scaled uniformly to fit the output
// and centred, with bars on the sides that do not fit.
struct Letterbox {
  static constexpr float kLogicalWidth = 540;
  static constexpr float kLogicalHeight = 960;

  float scale = 1;     // output pixels per logical pixel
  float offset_x = 0;  // output pixels left of the logical screen
  float offset_y = 0;

  static Letterbox fit(int output_width, int output_height) {
    Letterbox l;
    l.scale = std::min(output_width / kLogicalWidth, output_height / kLogicalHeight);
    if (l.scale <= 0)
      l.scale = 1;
    l.offset_x = (output_width - kLogicalWidth * l.scale) * 0.5f;
    l.offset_y = (output_height - kLogicalHeight * l.scale) * 0.5f;
    return l;
  }
  Vec2 to_logical(Vec2 output) const {
    return {(output.x - offset_x) / scale, (output.y - offset_y) / scale};
  }
  Vec2 to_output(Vec2 logical) const {
    return {logical.x * scale + offset_x, logical.y * scale + offset_y};
  }
};

}  // namespace engine
