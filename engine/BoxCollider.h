#pragma once

#include <vector>

#include "engine/Collider.h"

namespace engine {

// A rectangle centred on the collider's offset, turning with its object.
class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vec2 box_size = {1, 1}) : size(box_size) {}

  // Scene data: full width and height in the object's local units.
  Vec2 size;

  void append_local_shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace engine
