#pragma once

#include <vector>

#include "engine/Collider.h"

namespace engine {

// A disc centred on the collider's offset. Under an uneven scale it stays round, sized by the
// larger of the two factors.
class CircleCollider : public Collider {
 public:
  explicit CircleCollider(float circle_radius = 0.5f) : radius(circle_radius) {}

  // Scene data, in the object's local units.
  float radius;

  void append_local_shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace engine
