/*
 * Appends one disc at the local origin; the offset is not applied here.
 */
#include "engine/CircleCollider.h"

namespace engine {

void CircleCollider::append_local_shapes(std::vector<ColliderShape>& out) const {
  ColliderShape disc;
  disc.circle = true;
  disc.radius = radius;
  out.push_back(disc);
}

}  // namespace engine
