#include "engine/SpriteFragments.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/PolygonCollider.h"
#include "engine/Random.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"

namespace engine {

namespace {

using Polygon = std::vector<Vec2>;

constexpr float kPi = std::numbers::pi_v<float>;
// Points on the ellipse's outline: the outline falls short of the true ellipse by under 4%.
constexpr int kOutlinePoints = 12;
// Cut points near the rim of an ellipse: with the inner ones, pieces the size of a bite.
constexpr int kRimCuts = 8;
// Cut points near the outline sit this far out between the centre and the edge, so that every
// piece on the rim has some width and the rim does not come off as a thin peel.
constexpr float kRimInner = 0.55f;
constexpr float kRimOuter = 0.85f;
// Inner cut points stay within this share of the outline, away from the rim points.
constexpr float kInnerReach = 0.5f;
// Corners closer than this share of the sprite's smaller side are one, so the physics never
// meets a piece with corners it would merge; cut points four times as close are one.
constexpr float kWeld = 0.005f;

float dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

float twice_area(const Polygon& p) {
  float sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

Vec2 centroid(const Polygon& p) {
  const float a2 = twice_area(p);
  Vec2 c;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % p.size()];
    const float k = a.x * b.y - b.x * a.y;
    c += Vec2{(a.x + b.x) * k, (a.y + b.y) * k};
  }
  return c * (1 / (3 * a2));
}

// The part of a convex polygon on the side of the line through `on` facing away from `normal`.
Polygon clip(const Polygon& polygon, Vec2 on, Vec2 normal) {
  Polygon out;
  out.reserve(polygon.size() + 1);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % polygon.size()];
    const float da = dot(a - on, normal);
    const float db = dot(b - on, normal);
    if (da <= 0)
      out.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0))
      out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// Drops corners within `weld` of the one kept before them; a convex polygon stays convex.
Polygon welded(const Polygon& polygon, float weld) {
  Polygon out;
  for (const Vec2 p : polygon) {
    if (out.empty() || (p - out.back()).length() > weld)
      out.push_back(p);
  }
  while (out.size() > 1 && (out.front() - out.back()).length() <= weld) out.pop_back();
  return out;
}

// Splits a convex polygon into fans of at most `max_points` corners sharing its first corner,
// each convex, for a collider whose pieces are limited in size.
std::vector<Polygon> split(const Polygon& polygon, std::size_t max_points) {
  std::vector<Polygon> out;
  std::size_t from = 1;
  while (from + 1 < polygon.size()) {
    Polygon piece{polygon.front()};
    const std::size_t to = std::min(polygon.size(), from + max_points - 1);
    piece.insert(piece.end(), polygon.begin() + static_cast<std::ptrdiff_t>(from),
                 polygon.begin() + static_cast<std::ptrdiff_t>(to));
    out.push_back(std::move(piece));
    from = to - 1;
  }
  return out;
}

// The sprite's outline in its object's local units, counter-clockwise, and the directions from
// the centre (on a unit ellipse or square) that the cut points near the rim are placed along.
struct Outline {
  Polygon points;
  std::vector<Vec2> rim_directions;
};

Outline outline_of(const SpriteRenderer& sprite, bool round, Random& random) {
  const Vec2 half = sprite.size * 0.5f;
  const Vec2 c = sprite.pivot_offset;
  Outline out;
  if (round) {
    for (int i = 0; i < kOutlinePoints; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / kOutlinePoints;
      out.points.push_back(c + Vec2{std::cos(a) * half.x, std::sin(a) * half.y});
    }
    // Turned at random, so no two breaks look alike.
    const float phase = random.value() * 2 * kPi / kRimCuts;
    for (int i = 0; i < kRimCuts; ++i) {
      const float a = phase + 2 * kPi * static_cast<float>(i) / kRimCuts;
      out.rim_directions.push_back({std::cos(a), std::sin(a)});
    }
  } else {
    const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Vec2 middles[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; ++i) {
      out.points.push_back(c + Vec2{corners[i].x * half.x, corners[i].y * half.y});
      out.rim_directions.push_back(corners[i] * 0.7f);
      out.rim_directions.push_back(middles[i]);
    }
  }
  return out;
}

// Cut points: one near each rim direction, then `extra` inside, the same distance from the
// centre in every direction relative to the sprite's shape.
std::vector<Vec2> cut_points(const SpriteRenderer& sprite, const Outline& outline, int extra,
                             Random& random) {
  const Vec2 half = sprite.size * 0.5f;
  const Vec2 c = sprite.pivot_offset;
  std::vector<Vec2> sites;
  for (const Vec2 d : outline.rim_directions) {
    const float r = random.range(kRimInner, kRimOuter);
    sites.push_back(c + Vec2{d.x * half.x * r, d.y * half.y * r});
  }
  for (int i = 0; i < extra; ++i) {
    // sqrt keeps the disc evenly filled instead of crowding its centre.
    const float r = kInnerReach * std::sqrt(random.value());
    const float a = random.value() * 2 * kPi;
    sites.push_back(c + Vec2{std::cos(a) * half.x * r, std::sin(a) * half.y * r});
  }
  return sites;
}

}  // namespace

void SpriteFragments::prepare() {
  const SpriteRenderer* sprite = object().get<SpriteRenderer>();
  assert(sprite && "SpriteFragments breaks its object's SpriteRenderer");
  if (!sprite || exploded_)
    return;
  for (const ObjectHandle& h : fragments_) {
    if (Object* old = h.get())
      world().destroy(*old);
  }
  fragments_.clear();

  Random& random = world().cosmetic_random();
  const Outline outline = outline_of(*sprite, round, random);
  const float weld = kWeld * std::min(std::abs(sprite->size.x), std::abs(sprite->size.y));
  std::vector<Vec2> sites;
  for (const Vec2 s : cut_points(*sprite, outline, std::max(0, extra_points), random)) {
    const bool apart = std::all_of(sites.begin(), sites.end(),
                                   [&](Vec2 t) { return (s - t).length() > 4 * weld; });
    if (apart)
      sites.push_back(s);
  }

  // Each piece is the part of the outline nearer its cut point than any other (a Voronoi cell):
  // convex, and together they cover the outline without overlapping.
  for (std::size_t i = 0; i < sites.size(); ++i) {
    Polygon cell = outline.points;
    for (std::size_t j = 0; j < sites.size() && cell.size() >= 3; ++j) {
      if (j != i)
        cell = clip(cell, (sites[i] + sites[j]) * 0.5f, sites[j] - sites[i]);
    }
    cell = welded(cell, weld);
    if (cell.size() < 3 || std::abs(twice_area(cell)) <= weld * weld)
      continue;

    const Vec2 c = centroid(cell);
    for (Vec2& p : cell) p = p - c;
    Object& piece = world().create_object(object().name() + " fragment", &object());
    piece.set_active(false);
    piece.set_local_position(c);
    piece.set_layer(fragment_layer);
    auto& look = piece.add<SpriteRenderer>();
    look.sprite = sprite->sprite;
    look.size = sprite->size;
    look.pivot_offset = sprite->pivot_offset - c;
    look.tint = sprite->tint;
    look.sorting_layer = sprite->sorting_layer;
    look.order = sprite->order;
    look.flip_x = sprite->flip_x;
    look.polygon = cell;
    piece.add<RigidBody>();
    auto& collider = piece.add<PolygonCollider>(split(cell, ColliderShape::kMaxPoints));
    collider.density = density;
    fragments_.emplace_back(piece);
  }
}

void SpriteFragments::explode() {
  if (exploded_ || object().pending_destroy())
    return;
  if (fragments_.empty())
    prepare();
  exploded_ = true;

  // Each piece moves on as its point of the object did: the body's velocity plus its spin.
  Vec2 velocity;
  float spin = 0;  // degrees per second
  Vec2 spin_centre;
  if (const auto* body = object().get<RigidBody>()) {
    velocity = body->velocity();
    spin = body->angular_velocity();
    spin_centre = object().world_position();
  }
  const float spin_radians = spin * kPi / 180;
  // The pieces show the sprite as it looks now: a skin or tint chosen after the cut still holds.
  const SpriteRenderer* sprite = object().get<SpriteRenderer>();

  for (const ObjectHandle& h : fragments_) {
    Object* piece = h.get();
    if (!piece || piece->pending_destroy())
      continue;
    const Vec2 scale = piece->world_scale();
    piece->set_parent(nullptr, true);
    piece->set_local_scale(scale);
    piece->set_layer(fragment_layer);
    piece->set_active(true);
    if (auto* look = piece->get<SpriteRenderer>(); look && sprite) {
      look->sprite = sprite->sprite;
      look->tint = sprite->tint;
      look->sorting_layer = sprite->sorting_layer;
      look->order = sprite->order;
      look->flip_x = sprite->flip_x;
      look->visible = sprite->visible;
    }
    if (auto* body = piece->get<RigidBody>()) {
      const Vec2 r = piece->world_position() - spin_centre;
      body->set_velocity(velocity + Vec2{-r.y, r.x} * spin_radians);
      body->set_angular_velocity(spin);
    }
    if (lifetime > 0)
      world().destroy(*piece, lifetime);
  }
  world().destroy(object());
}

}  // namespace engine
