#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// Draws a polyline as one strip with mitred corners (bevelled where a corner is too sharp), its
// width and colour blending from start to end along the line's length. A texture, when given,
// is stretched once along the whole line. Sorted with sprites.
class LineRenderer : public Behaviour {
 public:
  // Scene data.
  std::vector<Vec2> points;  // at least two to draw anything
  bool world_space = true;   // false: points are in the object's local space
  float width = 0.1f;        // world units
  float end_width = -1;      // world units at the last point; negative: same as `width`
  Color start_color;
  Color end_color;
  std::string texture;  // optional; relative to the asset root
  int sorting_layer = 0;
  int order = 0;
  bool visible = true;
};

}  // namespace engine
