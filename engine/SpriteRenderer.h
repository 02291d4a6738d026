#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// Draws one sprite centred on its object, turned and scaled with the object's world transform.
// Sprites draw in order of sorting layer, then order, then creation; later ones on top.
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
};

}  // namespace engine
