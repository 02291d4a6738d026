/*
 * Outlines the box as one counter-clockwise polygon (y up): a size of 2 by 1 puts the corners at
 * ±1, ±0.5.
 */
#include "engine/BoxCollider.h"

namespace engine {

void BoxCollider::append_local_shapes(std::vector<ColliderShape>& out) const {
  const float hx = size.x / 2;
  const float hy = size.y / 2;
  ColliderShape box;
  box.points = {Vec2{-hx, -hy}, Vec2{hx, -hy}, Vec2{hx, hy}, Vec2{-hx, hy}};
  box.count = 4;
  out.push_back(box);
}

}  // namespace engine
