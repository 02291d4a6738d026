#pragma once

#include <utility>
#include <vector>

#include "engine/Collider.h"

namespace engine {

// An outline made of one or more convex polygons, so a hazard's silhouette can be followed
// closely with a few pieces. All pieces belong to one collider: touching with two of them at
// once is still one contact.
class PolygonCollider : public Collider {
 public:
  PolygonCollider() = default;
  explicit PolygonCollider(std::vector<std::vector<Vec2>> convex_polygons)
      : polygons(std::move(convex_polygons)) {}

  // Replaces the outline with a single convex polygon.
  void set_points(std::vector<Vec2> points) { polygons = {std::move(points)}; }

  // Scene data: each entry is one convex polygon of 3 to 8 points in the object's local units,
  // relative to the offset. A polygon that is not convex is replaced by its convex hull.
  std::vector<std::vector<Vec2>> polygons;

  void append_local_shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace engine
