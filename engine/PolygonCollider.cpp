/*
 * Turns each polygon of the collider, in order, into one piece appended to the caller's list,
 * which is not cleared first.
 */
#include "engine/PolygonCollider.h"

#include <cassert>

namespace engine {

void PolygonCollider::append_local_shapes(std::vector<ColliderShape>& out) const {
  for (const auto& polygon : polygons) {
    assert(polygon.size() >= 3 && polygon.size() <= ColliderShape::kMaxPoints &&
           "a polygon piece has 3 to 8 points; split bigger outlines into several pieces");
    ColliderShape piece;
    for (const Vec2 p : polygon) {
      // Without asserts, a polygon of ten points keeps its first eight.
      if (piece.count == ColliderShape::kMaxPoints)
        break;
      piece.points[static_cast<std::size_t>(piece.count++)] = p;
    }
    out.push_back(piece);
  }
}

}  // namespace engine
