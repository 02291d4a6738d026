/*
 * Turns an object's colliders into lists of world-space points, then folds those points into one
 * axis-aligned box, a snapshot that does not follow the object when it moves.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Collider.h"
#include "engine/Object.h"

namespace po::test {

// Where an object's own colliders are in the world right now: each piece as a polygon, a circle
// as a 16-gon, so outlines can be drawn and extents measured the same way.
inline std::vector<std::vector<engine::Vec2>> world_outlines(const engine::Object& o) {
  std::vector<std::vector<engine::Vec2>> out;
  const engine::Vec2 scale = o.world_scale();
  // The larger axis scale without its sign keeps a circle round under uneven or mirrored scaling:
  // scale (-2, 1) gives 2, so radius 0.5 becomes 1.
  const float circle_scale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  for (const auto* collider : o.get_all<engine::Collider>()) {
    std::vector<engine::ColliderShape> shapes;
    collider->append_local_shapes(shapes);
    for (const engine::ColliderShape& s : shapes) {
      std::vector<engine::Vec2> points;
      if (s.circle) {
        const engine::Vec2 centre = o.local_to_world(s.center + collider->offset);
        for (int i = 0; i < 16; ++i) {
          // Sixteen steps of 22.5 degrees close the circle, and steps 0, 4, 8 and 12 lie on the
          // axes, so the extent keeps the full radius.
          const engine::Vec2 r =
              engine::rotated({s.radius * circle_scale, 0}, 22.5f * static_cast<float>(i));
          points.push_back(centre + r);
        }
      } else {
        for (int i = 0; i < s.count; ++i) {
          points.push_back(
              o.local_to_world(s.points[static_cast<std::size_t>(i)] + collider->offset));
        }
      }
      out.push_back(std::move(points));
    }
  }
  return out;
}

// The bounds start inverted, so the first point added sets all four.
struct Extent {
  float min_x = std::numeric_limits<float>::max();
  float max_x = std::numeric_limits<float>::lowest();
  float min_y = std::numeric_limits<float>::max();
  float max_y = std::numeric_limits<float>::lowest();
  bool empty() const { return min_x > max_x; }
  void add(engine::Vec2 p) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
};

// Without collider points the result stays empty(); check that before subtracting bounds, which
// would overflow to minus infinity.
inline Extent world_extent(const engine::Object& o) {
  Extent e;
  for (const auto& outline : world_outlines(o)) {
    for (const engine::Vec2 p : outline) e.add(p);
  }
  return e;
}

}  // namespace po::test
