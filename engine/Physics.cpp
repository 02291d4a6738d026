#include "engine/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRadiansPerDegree = kPi / 180;
// A kinematic body that follows its object sweeps to the new pose over the step, so it pushes
// what it meets on the way and its contacts begin like a moving body's. A bigger jump than
// this in one step is a teleport: Box2D caps a step's motion anyway, and sweeping across the
// screen would shove everything in between.
constexpr float kMaxSweep = 1.0f;              // world units per step
constexpr float kMaxSweepAngle = 0.25f * kPi;  // radians per step

b2Vec2 to_b2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 from_b2(b2Vec2 v) {
  return {v.x, v.y};
}

b2BodyType to_b2(BodyType type) {
  switch (type) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
  }
  return b2_staticBody;
}

Collider* collider_of(b2Fixture* fixture) {
  return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

bool takes_part(const Behaviour& behaviour) {
  const Object& o = behaviour.object();
  return !behaviour.removed() && o.active() && !o.pending_destroy();
}

// Exact comparison on purpose: an object nobody touched gives the very same floats back, and
// any change at all (its own transform or an ancestor's) is a move the body must follow. When
// nothing in its hierarchy changed (same world revision) the floats are known to be the same,
// unless they are not numbers, which never compare equal.
bool moved_since(const Object& o, Vec2 position, float rotation, std::uint64_t revision,
                 std::uint64_t world_revision) {
  if (o.transform_revision() != revision)
    return true;
  if (o.world_revision() == world_revision && position == position && rotation == rotation)
    return false;
  return o.world_position() != position || o.world_rotation() != rotation;
}

float max_abs(Vec2 scale) {
  return std::max(std::abs(scale.x), std::abs(scale.y));
}
Vec2 scaled(Vec2 p, Vec2 s) {
  return {p.x * s.x, p.y * s.y};
}

float cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Box2D merges points closer than half a linear slop and silently swaps a polygon left with
// no area for a unit box, so such a piece (a collider scaled to nothing during a pop-in, say)
// must not reach it: it simply has no piece until it grows back.
bool usable(const ColliderShape& shape) {
  if (shape.circle) {
    return std::isfinite(shape.center.x) && std::isfinite(shape.center.y) &&
           std::isfinite(shape.radius) && shape.radius > b2_linearSlop;
  }
  constexpr float kWeld = 0.5f * b2_linearSlop;
  std::array<Vec2, ColliderShape::kMaxPoints> kept{};
  std::size_t n = 0;
  const int count = std::clamp(shape.count, 0, ColliderShape::kMaxPoints);
  for (int i = 0; i < count; ++i) {
    const Vec2 p = shape.points[static_cast<std::size_t>(i)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    const bool distinct = std::all_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n),
                                      [p](Vec2 q) { return (p - q).length() > kWeld; });
    if (distinct && n < kept.size())
      kept[n++] = p;
  }
  if (n < 3)
    return false;
  // The area of the convex hull (monotone chain), which is what Box2D will build.
  // At most eight points: a plain insertion sort (std::sort trips GCC 12's bounds warning on
  // arrays shorter than its own threshold).
  auto before = [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && before(kept[j], kept[j - 1]); --j)
      std::swap(kept[j], kept[j - 1]);
  }
  std::array<Vec2, 2 * ColliderShape::kMaxPoints> hull{};
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], kept[i]) <= 0) --k;
    hull[k++] = kept[i];
  }
  for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], kept[i]) <= 0) --k;
    hull[k++] = kept[i];
  }
  float twice_area = 0;
  for (std::size_t i = 0; i + 1 < k; ++i) {
    twice_area += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
  }
  return k >= 4 && 0.5f * twice_area > b2_linearSlop * b2_linearSlop;
}

// The collider's pieces in the frame of the body they hang on: the body sits at its object's
// world position and rotation, without scale. Built from local transforms only, so the same
// hierarchy gives the very same floats every frame and a turning body never looks changed.
std::vector<ColliderShape> shapes_in_body_frame(const Collider& collider,
                                                const Object& body_object) {
  std::vector<ColliderShape> shapes;
  collider.append_local_shapes(shapes);
  for (auto& s : shapes) {
    if (s.circle) {
      s.center = s.center + collider.offset;
    } else {
      for (int i = 0; i < s.count; ++i) s.points[static_cast<std::size_t>(i)] += collider.offset;
    }
  }
  auto apply = [&shapes](Vec2 scale, float degrees, Vec2 translation) {
    for (auto& s : shapes) {
      if (s.circle) {
        s.center = rotated(scaled(s.center, scale), degrees) + translation;
        s.radius *= max_abs(scale);
      } else {
        for (int i = 0; i < s.count; ++i) {
          Vec2& p = s.points[static_cast<std::size_t>(i)];
          p = rotated(scaled(p, scale), degrees) + translation;
        }
      }
    }
  };
  for (const Object* o = &collider.object(); o != &body_object; o = o->parent()) {
    assert(o && "the body's object is the collider's object or an ancestor of it");
    apply(o->local_scale(), o->local_rotation(), o->local_position());
  }
  apply(body_object.world_scale(), 0, {});
  return shapes;
}

class PointQuery : public b2QueryCallback {
 public:
  explicit PointQuery(b2Vec2 point) : point_(point) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (!fixture->TestPoint(point_))
      return true;
    Collider* c = collider_of(fixture);
    if (c && takes_part(*c) && std::find(hits.begin(), hits.end(), c) == hits.end()) {
      hits.push_back(c);
    }
    return true;
  }
  std::vector<Collider*> hits;

 private:
  b2Vec2 point_;
};

}  // namespace

struct Physics::PolygonCache {
  // A piece's point count, then its points' bits.
  using Key = std::array<std::uint32_t, 1 + 2 * ColliderShape::kMaxPoints>;
  struct Hash {
    std::size_t operator()(const Key& key) const {
      // FNV-1a over the words.
      std::uint64_t h = 0xcbf29ce484222325ULL;
      for (const std::uint32_t word : key) {
        h ^= word;
        h *= 0x100000001b3ULL;
      }
      return static_cast<std::size_t>(h);
    }
  };
  // Outlines that keep changing (a collider scaled smoothly) must not pile up.
  static constexpr std::size_t kMax = 512;
  struct Entry {
    b2PolygonShape polygon;
    bool prepared = false;
  };
  std::unordered_map<Key, Entry, Hash> kept;

  // Room for one more: the outlines frames built go first, the prepared ones only when they
  // alone fill the cache.
  void make_room() {
    if (kept.size() < kMax)
      return;
    std::erase_if(kept, [](const auto& entry) { return !entry.second.prepared; });
    if (kept.size() >= kMax)
      kept.clear();
  }
};

class Physics::ContactListener : public b2ContactListener, public b2ContactFilter {
 public:
  explicit ContactListener(Physics& physics) : physics_(physics) {}

  void BeginContact(b2Contact* contact) override {
    Collider* a = collider_of(contact->GetFixtureA());
    Collider* b = collider_of(contact->GetFixtureB());
    if (a && b)
      physics_.contact_began(*a, *b);
  }
  void EndContact(b2Contact* contact) override {
    Collider* a = collider_of(contact->GetFixtureA());
    Collider* b = collider_of(contact->GetFixtureB());
    if (a && b)
      physics_.contact_ended(*a, *b);
  }
  bool ShouldCollide(b2Fixture* fixture_a, b2Fixture* fixture_b) override {
    const Collider* a = collider_of(fixture_a);
    const Collider* b = collider_of(fixture_b);
    if (!a || !b)
      return b2ContactFilter::ShouldCollide(fixture_a, fixture_b);
    return physics_.layers_collide(a->built_layer_, b->built_layer_);
  }

 private:
  Physics& physics_;
};

Physics::Physics(PhysicsDef def)
    : world_(std::make_unique<b2World>(to_b2(def.gravity))),
      listener_(std::make_unique<ContactListener>(*this)),
      velocity_iterations_(def.velocity_iterations),
      position_iterations_(def.position_iterations) {
  masks_.fill(~std::uint32_t{0});
  polygons_ = std::make_unique<PolygonCache>();
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(listener_.get());
  // A sleeping body is not woken when a static or non-simulated body is moved into it, so its
  // contact would never begin. Scenes are small; every contact beginning matters more.
  world_->SetAllowSleeping(false);
}

Physics::~Physics() {
  // Behaviours that outlive us keep no pointer into the Box2D world that goes with us.
  for (Collider* c : colliders_) {
    c->physics_ = nullptr;
    c->owner_ = nullptr;
    c->own_body_ = nullptr;
    c->attached_to_ = nullptr;
    c->fixtures_.clear();
  }
  for (RigidBody* rb : bodies_) {
    rb->physics_ = nullptr;
    rb->body_ = nullptr;
  }
  world_->SetContactListener(nullptr);
  world_->SetContactFilter(nullptr);
}

Vec2 Physics::gravity() const {
  return from_b2(world_->GetGravity());
}

void Physics::set_gravity(Vec2 gravity) {
  world_->SetGravity(to_b2(gravity));
}

void Physics::set_layers_collide(int a, int b, bool collide) {
  assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount);
  assert(!stepping());
  const auto ua = static_cast<unsigned>(a);
  const auto ub = static_cast<unsigned>(b);
  if (collide) {
    masks_[ua] |= 1u << ub;
    masks_[ub] |= 1u << ua;
  } else {
    masks_[ua] &= ~(1u << ub);
    masks_[ub] &= ~(1u << ua);
  }
  // Box2D asks the filter again for the contacts of refiltered fixtures in the next step.
  for (Collider* c : colliders_) {
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
}

bool Physics::layers_collide(int a, int b) const {
  assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount);
  return (masks_[static_cast<unsigned>(a)] >> static_cast<unsigned>(b) & 1u) != 0;
}

bool Physics::stepping() const {
  return in_step_ || world_->IsLocked();
}

Collider* Physics::overlap_point(Vec2 world_point) const {
  const auto all = overlap_point_all(world_point);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider*> Physics::overlap_point_all(Vec2 world_point) const {
  PointQuery query(to_b2(world_point));
  b2AABB box;
  box.lowerBound = box.upperBound = to_b2(world_point);
  world_->QueryAABB(&query, box);
  std::sort(query.hits.begin(), query.hits.end(),
            [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
  return std::move(query.hits);
}

int Physics::prepare_outlines(const Collider& c) {
  // The body the pieces would hang on: the nearest RigidBody up the tree, as owner_of finds it
  // among registered ones (one in a world without physics is not registered), else the
  // collider's own object.
  const Object* body_object = &c.object();
  for (const Object* o = &c.object(); o; o = o->parent()) {
    if (const auto* rb = o->get<RigidBody>(); rb && !rb->removed()) {
      body_object = o;
      break;
    }
  }
  int built = 0;
  for (const ColliderShape& s : shapes_in_body_frame(c, *body_object)) {
    if (!s.circle)
      built += keep_polygon(s, true).built;
  }
  return built;
}

// ---- registration ----

void Physics::add_body(RigidBody& rb) {
  assert(!stepping());
  Object& o = rb.object();
  [[maybe_unused]] const bool first = body_of_.emplace(&o, &rb).second;
  assert(first && "an object has at most one RigidBody");
  rb.physics_ = this;
  bodies_.push_back(&rb);

  b2BodyDef def;
  def.type = to_b2(rb.type);
  def.position = to_b2(o.world_position());
  def.angle = o.world_rotation() * kRadiansPerDegree;
  def.gravityScale = rb.gravity_scale;
  def.fixedRotation = rb.fixed_rotation;
  def.linearDamping = rb.linear_damping;
  def.angularDamping = rb.angular_damping;
  def.enabled = rb.simulated && takes_part(rb);
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
  rb.body_ = world_->CreateBody(&def);
  rb.applied_type_ = rb.type;
  rb.applied_gravity_scale_ = rb.gravity_scale;
  rb.applied_enabled_ = def.enabled;
  rb.applied_fixed_rotation_ = rb.fixed_rotation;
  rb.applied_linear_damping_ = rb.linear_damping;
  rb.applied_angular_damping_ = rb.angular_damping;
  rb.mass_stale_ = true;
  rb.placed_ = false;
}

void Physics::remove_body(RigidBody& rb) {
  assert(!stepping());
  // Box2D frees the fixtures of colliders hanging on this body with it, ending their contacts
  // as destroying each fixture would: the colliders only forget theirs. (Destroying them one by
  // one would have Box2D work out the body's mass again after each.)
  for (Collider* c : colliders_) {
    if (c->attached_to_ == rb.body_)
      forget_fixtures(*c);
  }
  world_->DestroyBody(rb.body_);
  std::erase(bodies_, &rb);
  if (auto it = body_of_.find(&rb.object()); it != body_of_.end() && it->second == &rb) {
    body_of_.erase(it);
  }
  rb.physics_ = nullptr;
  rb.body_ = nullptr;
}

void Physics::add_collider(Collider& c) {
  c.physics_ = this;
  c.order_ = next_order_++;
  colliders_.push_back(&c);
  // Fixtures are built at the next physics phase, once the object's other behaviours and
  // fields are all in place.
}

void Physics::remove_collider(Collider& c) {
  assert(!stepping());
  detach(c);
  std::erase(colliders_, &c);
  c.physics_ = nullptr;
}

// ---- the frame ----

void Physics::physics_phase(World& world) {
  assert(!stepping());
  const float dt = static_cast<float>(world.delta_time());

  for (RigidBody* rb : bodies_) update_body(*rb);
  for (Collider* c : colliders_) update_collider(*c);
  for (RigidBody* rb : bodies_) apply_mass(*rb);
  for (RigidBody* rb : bodies_) sync_body(*rb, dt);
  for (Collider* c : colliders_) sync_own_body(*c);

  // Frozen axes: no velocity along them going in, and whatever contacts did undone coming out.
  std::vector<Frozen>& frozen = frozen_;
  frozen.clear();
  for (RigidBody* rb : bodies_) {
    b2Body* b = rb->body_;
    if ((!rb->freeze_x && !rb->freeze_y) || !b->IsEnabled() || b->GetType() != b2_dynamicBody) {
      continue;
    }
    b2Vec2 v = b->GetLinearVelocity();
    if (rb->freeze_x)
      v.x = 0;
    if (rb->freeze_y)
      v.y = 0;
    b->SetLinearVelocity(v);
    frozen.push_back({rb, from_b2(b->GetPosition())});
  }

  in_step_ = true;
  world_->Step(dt, velocity_iterations_, position_iterations_);
  in_step_ = false;
  suspended_.clear();

  for (const Frozen& f : frozen) {
    b2Body* b = f.rb->body_;
    b2Vec2 p = b->GetPosition();
    b2Vec2 v = b->GetLinearVelocity();
    if (f.rb->freeze_x)
      p.x = f.position.x, v.x = 0;
    if (f.rb->freeze_y)
      p.y = f.position.y, v.y = 0;
    b->SetTransform(p, b->GetAngle());
    b->SetLinearVelocity(v);
  }

  // Parents first: a child's local pose is worked out from its parent's new one.
  std::vector<std::pair<int, RigidBody*>>& by_depth = by_depth_;
  by_depth.clear();
  for (RigidBody* rb : bodies_) {
    int depth = 0;
    for (const Object* o = rb->object().parent(); o; o = o->parent()) ++depth;
    by_depth.emplace_back(depth, rb);
  }
  std::stable_sort(by_depth.begin(), by_depth.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [depth, rb] : by_depth) write_back(*rb);

  dispatch_begins(world);
}

void Physics::update_body(RigidBody& rb) {
  assert(!stepping());
  b2Body* b = rb.body_;
  if (rb.type != rb.applied_type_) {
    const b2Vec2 v = b->GetLinearVelocity();
    const float w = b->GetAngularVelocity();
    // Box2D drops the body's contacts; the ones that still touch carry on. It would only look
    // for them again after the coming step, leaving the body untouched for a frame and a
    // resumed contact reported as a new beginning; re-enabling has it look before the step.
    rebuilding_ = true;
    b->SetType(to_b2(rb.type));
    if (b->IsEnabled()) {
      b->SetEnabled(false);
      b->SetEnabled(true);
    }
    rebuilding_ = false;
    if (rb.type == BodyType::Kinematic) {
      rb.kinematic_velocity_ = from_b2(v);
      rb.kinematic_angular_velocity_ = w;
    }
    rb.applied_type_ = rb.type;
    rb.mass_stale_ = true;
  }
  if (rb.gravity_scale != rb.applied_gravity_scale_) {
    b->SetGravityScale(rb.gravity_scale);
    rb.applied_gravity_scale_ = rb.gravity_scale;
  }
  if (rb.fixed_rotation != rb.applied_fixed_rotation_) {
    b->SetFixedRotation(rb.fixed_rotation);
    rb.applied_fixed_rotation_ = rb.fixed_rotation;
    rb.mass_stale_ = true;
  }
  if (rb.linear_damping != rb.applied_linear_damping_) {
    b->SetLinearDamping(rb.linear_damping);
    rb.applied_linear_damping_ = rb.linear_damping;
  }
  if (rb.angular_damping != rb.applied_angular_damping_) {
    b->SetAngularDamping(rb.angular_damping);
    rb.applied_angular_damping_ = rb.angular_damping;
  }
  const bool enabled = rb.simulated && takes_part(rb);
  if (enabled != rb.applied_enabled_) {
    b->SetEnabled(enabled);
    rb.applied_enabled_ = enabled;
  }
  // A body made this frame stands where its object stood when the RigidBody was added (the
  // origin, as a rule: a copy is made there and then put in its place). It is put where its
  // object is now before its pieces are built: built at the old place and then moved, each piece
  // would enter Box2D's broad phase twice. sync_body still counts it as moved, so a kinematic
  // body starts at rest.
  if (!rb.placed_ && !b->GetFixtureList()) {
    b->SetTransform(to_b2(rb.object().world_position()),
                    rb.object().world_rotation() * kRadiansPerDegree);
  }
}

RigidBody* Physics::owner_of(const Collider& c) const {
  for (const Object* o = &c.object(); o; o = o->parent()) {
    auto it = body_of_.find(o);
    if (it != body_of_.end() && !it->second->removed())
      return it->second;
  }
  return nullptr;
}

void Physics::update_collider(Collider& c) {
  if (!takes_part(c)) {
    detach(c);
    return;
  }
  Object& o = c.object();
  RigidBody* owner = owner_of(c);
  b2Body* body = nullptr;
  if (owner) {
    if (c.own_body_) {
      rebuilding_ = true;
      destroy_fixtures(c);
      world_->DestroyBody(c.own_body_);
      rebuilding_ = false;
      c.own_body_ = nullptr;
    }
    body = owner->body_;
  } else {
    if (!c.own_body_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = to_b2(o.world_position());
      def.angle = o.world_rotation() * kRadiansPerDegree;
      c.own_body_ = world_->CreateBody(&def);
      c.synced_position_ = o.world_position();
      c.synced_rotation_ = o.world_rotation();
      c.synced_revision_ = o.transform_revision();
      c.synced_world_revision_ = o.world_revision();
    }
    body = c.own_body_;
  }

  const Object& body_object = owner ? owner->object() : o;
  const bool same_body = body == c.attached_to_ && c.density == c.built_density_;
  if (!same_body || !built_from_same(c, body_object)) {
    auto shapes = shapes_in_body_frame(c, body_object);
    const bool changed = !same_body || shapes != c.built_shapes_;
    const bool rebuild = changed && !(same_body && reshape_fixtures(c, *body, owner, shapes));
    if (rebuild)
      rebuild_fixtures(c, *body, owner, std::move(shapes));
    else if (changed)
      c.built_shapes_ = std::move(shapes);
    remember_inputs(c, body_object);
    if (rebuild)
      return;
  }
  update_fixtures_in_place(c, *body);
}

bool Physics::built_from_same(Collider& c, const Object& body_object) {
  if (!c.inputs_known_ || c.offset != c.built_offset_ ||
      body_object.world_scale() != c.built_body_scale_) {
    return false;
  }
  std::size_t i = 0;
  for (const Object* o = &c.object(); o != &body_object; o = o->parent(), ++i) {
    if (i == c.built_chain_.size() || c.built_chain_[i].first != o->id() ||
        c.built_chain_[i].second != o->transform_revision()) {
      return false;
    }
  }
  if (i != c.built_chain_.size())
    return false;
  local_shapes_.clear();
  c.append_local_shapes(local_shapes_);
  return local_shapes_ == c.built_local_shapes_;
}

void Physics::remember_inputs(Collider& c, const Object& body_object) {
  // Pieces that are not numbers never compare equal: those are worked out again every phase.
  c.inputs_known_ = c.built_shapes_ == c.built_shapes_;
  c.built_offset_ = c.offset;
  c.built_body_scale_ = body_object.world_scale();
  c.built_chain_.clear();
  for (const Object* o = &c.object(); o != &body_object; o = o->parent()) {
    c.built_chain_.emplace_back(o->id(), o->transform_revision());
  }
  c.built_local_shapes_.clear();
  c.append_local_shapes(c.built_local_shapes_);
}

void Physics::rebuild_fixtures(Collider& c, b2Body& body, RigidBody* owner,
                               std::vector<ColliderShape> shapes) {
  const Object& o = c.object();
  // Box2D works a body's mass out again over all its fixtures after each fixture it adds (with
  // a density) or removes: a hazard of nine pieces rebuilt at a new size did that eighteen times.
  // A dynamic body's mass is worked out once more by apply_mass after every rebuild, from the
  // fixtures alone, so the pieces go and come without density and get it back at the end. Each
  // working-out also moves the centre of mass and gives the body the turn's velocity at the new
  // centre, which skipped steps would round differently: a turning body takes the long way.
  const bool mass_later = owner && owner->applied_type_ == BodyType::Dynamic &&
                          body.GetType() == b2_dynamicBody && body.GetAngularVelocity() == 0;
  // Rebuilt pieces that still touch continue their contact rather than begin it again.
  rebuilding_ = true;
  if (mass_later) {
    for (b2Fixture* f : c.fixtures_) f->SetDensity(0);
  }
  destroy_fixtures(c);
  rebuilding_ = false;
  c.attached_to_ = &body;
  c.owner_ = owner;
  c.built_layer_ = o.layer();
  c.built_density_ = c.density;
  for (const ColliderShape& s : shapes) {
    b2CircleShape circle;
    b2FixtureDef fd;
    if (s.circle) {
      if (!usable(s))
        continue;
      circle.m_p = to_b2(s.center);
      circle.m_radius = s.radius;
      fd.shape = &circle;
    } else {
      const b2PolygonShape* polygon = polygon_shape(s);
      if (!polygon)
        continue;
      fd.shape = polygon;
    }
    fd.density = mass_later ? 0 : c.density;
    fd.friction = c.friction;
    fd.restitution = c.restitution;
    fd.isSensor = c.is_trigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    b2Fixture* fixture = body.CreateFixture(&fd);
    if (mass_later)
      fixture->SetDensity(c.density);
    c.fixtures_.push_back(fixture);
  }
  c.built_shapes_ = std::move(shapes);
  if (owner)
    owner->mass_stale_ = true;
}

bool Physics::reshape_fixtures(Collider& c, b2Body& body, RigidBody* owner,
                               const std::vector<ColliderShape>& shapes) {
  // One fixture for each piece, every piece usable, each of the kind and with the corners of its
  // fixture: otherwise Box2D's contacts could not carry on from the old shapes.
  if (shapes.size() != c.fixtures_.size())
    return false;
  // A turning body is rebuilt: its mass is worked out the long way (see rebuild_fixtures).
  if (owner && body.GetType() == b2_dynamicBody && body.GetAngularVelocity() != 0)
    return false;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const ColliderShape& s = shapes[i];
    const b2Fixture& f = *c.fixtures_[i];
    if (s.circle) {
      if (f.GetType() != b2Shape::e_circle || !usable(s))
        return false;
    } else {
      // Looked up again below: building one polygon may drop another from the cache.
      const b2PolygonShape* polygon = polygon_shape(s);
      if (f.GetType() != b2Shape::e_polygon || !polygon ||
          polygon->m_count != static_cast<const b2PolygonShape*>(f.GetShape())->m_count) {
        return false;
      }
    }
  }
  // Box2D reads a fixture's shape afresh wherever it uses it (contacts' manifolds, the mass, the
  // sweeps), so the new outline simply takes the old one's place; only the broad phase's boxes
  // and the body's mass are worked out from it ahead, and both are brought up to date below.
  // The broad phase keeps the pieces' proxies instead of taking them back and handing them out
  // again, so proxies made later are numbered otherwise than after a rebuild, and Box2D may pair
  // and solve other bodies' contacts in another order.
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const ColliderShape& s = shapes[i];
    b2Shape* shape = c.fixtures_[i]->GetShape();
    if (s.circle) {
      auto* circle = static_cast<b2CircleShape*>(shape);
      circle->m_p = to_b2(s.center);
      circle->m_radius = s.radius;
    } else {
      *static_cast<b2PolygonShape*>(shape) = *polygon_shape(s);
    }
  }
  // The mass as after a rebuild: apply_mass works it out once from the fixtures, summed in the
  // order they stand in the body's list, which is the order a rebuild leaves when this is the
  // body's only collider.
  if (owner) {
    owner->mass_stale_ = true;
    owner->reshaped_ = true;
  } else {
    c.reshaped_ = true;
  }
  return true;
}

Physics::KeptPolygon Physics::keep_polygon(const ColliderShape& s, bool prepared) {
  // The key is the points' bits, so only the very same floats share a shape (a negative zero
  // is not a zero here), and Box2D would have built exactly what is kept.
  PolygonCache::Key key{};
  const int count = std::clamp(s.count, 0, ColliderShape::kMaxPoints);
  key[0] = static_cast<std::uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    const Vec2 p = s.points[static_cast<std::size_t>(i)];
    key[static_cast<std::size_t>(1 + 2 * i)] = std::bit_cast<std::uint32_t>(p.x);
    key[static_cast<std::size_t>(2 + 2 * i)] = std::bit_cast<std::uint32_t>(p.y);
  }
  auto& kept = polygons_->kept;
  if (auto it = kept.find(key); it != kept.end()) {
    it->second.prepared = it->second.prepared || prepared;
    return {&it->second.polygon, false};
  }
  if (!usable(s))
    return {nullptr, false};
  std::array<b2Vec2, ColliderShape::kMaxPoints> points;
  for (int i = 0; i < count; ++i) {
    points[static_cast<std::size_t>(i)] = to_b2(s.points[static_cast<std::size_t>(i)]);
  }
  polygons_->make_room();
  PolygonCache::Entry& entry = kept[key];
  entry.prepared = prepared;
  entry.polygon.Set(points.data(), count);
  return {&entry.polygon, true};
}

// Same pieces: change what can change in place, keeping the contacts.
void Physics::update_fixtures_in_place(Collider& c, b2Body& body) {
  const Object& o = c.object();
  const bool relayered = o.layer() != c.built_layer_;
  c.built_layer_ = o.layer();
  for (b2Fixture* f : c.fixtures_) {
    if (f->IsSensor() != c.is_trigger)
      f->SetSensor(c.is_trigger);
    const bool remix = f->GetFriction() != c.friction || f->GetRestitution() != c.restitution;
    f->SetFriction(c.friction);
    f->SetRestitution(c.restitution);
    if (remix) {
      for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) {
        b2Contact* contact = e->contact;
        if (contact->GetFixtureA() != f && contact->GetFixtureB() != f)
          continue;
        contact->ResetFriction();
        contact->ResetRestitution();
      }
    }
    if (relayered)
      f->Refilter();
  }
}

void Physics::apply_mass(RigidBody& rb) {
  if (rb.applied_type_ != BodyType::Dynamic)
    return;
  if (!rb.mass_stale_ && rb.mass == rb.applied_mass_)
    return;
  b2Body* b = rb.body_;
  b->ResetMassData();
  if (rb.mass > 0) {
    // Keep the shape's distribution of mass and scale it to the wanted total.
    b2MassData md;
    b->GetMassData(&md);
    const float center_sq = b2Dot(md.center, md.center);
    const float inertia_at_center = md.I - md.mass * center_sq;
    md.I = (md.mass > 0 ? inertia_at_center * (rb.mass / md.mass) : 0) + rb.mass * center_sq;
    md.mass = rb.mass;
    b->SetMassData(&md);
  }
  rb.applied_mass_ = rb.mass;
  rb.mass_stale_ = false;
}

void Physics::sync_body(RigidBody& rb, float dt) {
  const Object& o = rb.object();
  b2Body* b = rb.body_;
  rb.followed_object_ = false;
  const bool moved = !rb.placed_ || moved_since(o, rb.synced_position_, rb.synced_rotation_,
                                                rb.synced_revision_, rb.synced_world_revision_);
  const b2Vec2 target = to_b2(o.world_position());
  const float target_angle = o.world_rotation() * kRadiansPerDegree;

  if (rb.applied_type_ == BodyType::Kinematic && b->IsEnabled()) {
    if (moved) {
      const b2Vec2 d = target - b->GetPosition();
      const float da = std::remainder(target_angle - b->GetAngle(), 2 * kPi);
      if (!rb.placed_ || dt <= 0 || d.Length() > kMaxSweep || std::abs(da) > kMaxSweepAngle) {
        b->SetTransform(target, target_angle);
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0);
        rb.reshaped_ = false;
      } else {
        b->SetLinearVelocity((1 / dt) * d);
        b->SetAngularVelocity(da / dt);
      }
      rb.followed_object_ = true;
    } else {
      b->SetLinearVelocity(to_b2(rb.kinematic_velocity_));
      b->SetAngularVelocity(rb.kinematic_angular_velocity_);
    }
  } else if (moved) {
    // A teleport: a dynamic body keeps its velocity, the others never had one.
    b->SetTransform(target, target_angle);
    rb.reshaped_ = false;
  }
  if (rb.reshaped_) {
    // Pieces reshaped in place: Box2D's broad phase learns their new boxes (and looks for new
    // touches in the coming step) as when the body is put where it already is.
    b->SetTransform(b->GetPosition(), b->GetAngle());
    rb.reshaped_ = false;
  }
  if (moved) {
    rb.placed_ = true;
    rb.synced_position_ = o.world_position();
    rb.synced_rotation_ = o.world_rotation();
    rb.synced_revision_ = o.transform_revision();
    rb.synced_world_revision_ = o.world_revision();
    rb.written_position_ = from_b2(b->GetPosition());
    rb.written_angle_ = b->GetAngle();
  }
}

void Physics::sync_own_body(Collider& c) {
  if (!c.own_body_)
    return;
  const Object& o = c.object();
  if (!moved_since(o, c.synced_position_, c.synced_rotation_, c.synced_revision_,
                   c.synced_world_revision_)) {
    if (c.reshaped_)
      c.own_body_->SetTransform(c.own_body_->GetPosition(), c.own_body_->GetAngle());
    c.reshaped_ = false;
    return;
  }
  c.reshaped_ = false;
  c.own_body_->SetTransform(to_b2(o.world_position()), o.world_rotation() * kRadiansPerDegree);
  c.synced_position_ = o.world_position();
  c.synced_rotation_ = o.world_rotation();
  c.synced_revision_ = o.transform_revision();
  c.synced_world_revision_ = o.world_revision();
}

void Physics::write_back(RigidBody& rb) {
  b2Body* b = rb.body_;
  if (!b->IsEnabled() || rb.applied_type_ == BodyType::Static || rb.followed_object_)
    return;
  const Vec2 p = from_b2(b->GetPosition());
  const float angle = b->GetAngle();
  // A body at rest is not written, so its object's transform is left exactly as it was.
  if (p == rb.written_position_ && angle == rb.written_angle_)
    return;
  Object& o = rb.object();
  o.set_world_position(p);
  o.set_world_rotation(angle / kRadiansPerDegree);
  rb.written_position_ = p;
  rb.written_angle_ = angle;
  rb.synced_position_ = o.world_position();
  rb.synced_rotation_ = o.world_rotation();
  rb.synced_revision_ = o.transform_revision();
  rb.synced_world_revision_ = o.world_revision();
}

void Physics::dispatch_begins(World& world) {
  // Taken out first: a hook may add, change or remove bodies and colliders, which touches
  // contacts again (never beginning one: only a step does).
  const auto begins = std::move(begins_);
  begins_.clear();
  began_this_step_.clear();
  for (const Begin& begin : begins) {
    // A hook of an earlier begin may have destroyed either object or removed either collider.
    Object* a = world.get(begin.a);
    Object* b = world.get(begin.b);
    if (!a || !b || a->pending_destroy() || b->pending_destroy())
      continue;
    if (begin.collider_a->removed() || begin.collider_b->removed())
      continue;
    world.dispatch_collision_begin(*a, *b);
  }
}

// ---- fixtures ----

void Physics::destroy_fixtures(Collider& c) {
  for (b2Fixture* f : c.fixtures_) c.attached_to_->DestroyFixture(f);
  if (!c.fixtures_.empty() && c.owner_)
    c.owner_->mass_stale_ = true;
  c.fixtures_.clear();
  c.built_shapes_.clear();
  c.inputs_known_ = false;
}

void Physics::forget_fixtures(Collider& c) {
  assert(c.own_body_ == nullptr && "a collider on a rigid body has no body of its own");
  c.fixtures_.clear();
  c.built_shapes_.clear();
  c.inputs_known_ = false;
  c.owner_ = nullptr;
  c.attached_to_ = nullptr;
}

void Physics::detach(Collider& c) {
  destroy_fixtures(c);
  if (c.own_body_)
    world_->DestroyBody(c.own_body_);
  c.own_body_ = nullptr;
  c.owner_ = nullptr;
  c.attached_to_ = nullptr;
}

// ---- contacts ----

Physics::Pair Physics::pair_of(const Collider& a, const Collider& b) {
  return a.order_ < b.order_ ? Pair{a.order_, b.order_} : Pair{b.order_, a.order_};
}

void Physics::contact_began(Collider& a, Collider& b) {
  const Pair pair = pair_of(a, b);
  if (touching_[pair]++ > 0)
    return;
  if (suspended_.erase(pair) > 0)
    return;
  if (!began_this_step_.insert(pair).second)
    return;
  Collider& first = a.order_ < b.order_ ? a : b;
  Collider& second = &first == &a ? b : a;
  begins_.push_back({first.object().id(), second.object().id(), &first, &second});
}

void Physics::contact_ended(const Collider& a, const Collider& b) {
  const Pair pair = pair_of(a, b);
  auto it = touching_.find(pair);
  if (it == touching_.end())
    return;
  if (--it->second > 0)
    return;
  touching_.erase(it);
  if (rebuilding_)
    suspended_.insert(pair);
}

}  // namespace engine
