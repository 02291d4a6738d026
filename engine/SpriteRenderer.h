#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// Draws one sprite centred on its object, turned and scaled with the object's world transform.
// Sprites draw in order of sorting layer, then order, then creation; later ones on top.
//
// With a `polygon`, only the part of the sprite inside that convex outline is drawn: the whole
// sprite is placed as usual (size, pivot, flip) and cut to the polygon, so a broken piece shows
// just its share of the picture.
class SpriteRenderer : public Behaviour {
 public:
  // Scene data.
  std::string sprite;  // relative to the asset root, e.g. "sprites/head_pumpkin.svg"
  Vec2 size{1, 1};     // world units, before the object's scale
  Vec2 pivot_offset;   // where the sprite's centre sits, in the object's local units
  Color tint;          // multiplies the artwork; alpha fades it
  int sorting_layer = 0;
  int order = 0;
  bool flip_x = false;
  bool visible = true;
  // Empty: the whole sprite. Otherwise 3 or more points of a convex outline, in order, in the
  // object's local units and inside the sprite's rectangle.
  std::vector<Vec2> polygon;
};

}  // namespace engine
