#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ObjectId.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics;
class RigidBody;

// One convex piece of a collider, in its object's local space (before the object's scale): a
// circle, or a polygon of 3 to 8 points.
struct ColliderShape {
  static constexpr int kMaxPoints = 8;
  bool circle = false;
  Vec2 center;       // circle only
  float radius = 0;  // circle only
  std::array<Vec2, kMaxPoints> points{};
  int count = 0;
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// The solid (or, as a trigger, the sensing) outline of an object. Its fixtures hang on the
// RigidBody of its own object or of the nearest ancestor that has one; with no RigidBody up
// the tree it gets a static body of its own that follows the object.
//
// Contacts need a dynamic body on at least one side: two colliders without RigidBodies, or a
// kinematic against a static one, never touch.
//
// The fields may change at any time; physics picks the change up at its next phase. Object
// scale (and the layer of the collider's own object) applies. Without a Physics in the world's
// services a collider does nothing.
class Collider : public Behaviour {
 public:
  ~Collider() override;

  void on_created() override;

  // The RigidBody its fixtures hang on; null when it uses its own static body, is inactive or
  // the world has no physics.
  RigidBody* attached_body() const { return owner_; }

  // Scene data.
  Vec2 offset;              // in the object's local space, scaled with it
  bool is_trigger = false;  // senses contacts (and reports their beginning) without pushing
  float friction = 0.2f;
  float restitution = 0;
  float density = 1;

  // Appends this collider's pieces in its object's local space, offset not applied.
  virtual void append_local_shapes(std::vector<ColliderShape>& out) const = 0;

 private:
  friend class Physics;

  void leave_systems() override;

  // Runtime state, owned by physics; all null or empty while detached.
  Physics* physics_ = nullptr;
  std::uint64_t order_ = 0;  // registration order: a stable tie-break for queries and contacts
  RigidBody* owner_ = nullptr;
  b2Body* own_body_ = nullptr;     // the static body of a collider with no RigidBody up its tree
  b2Body* attached_to_ = nullptr;  // the body the fixtures below hang on
  std::vector<b2Fixture*> fixtures_;
  // What the fixtures were built from, in the frame of `attached_to_`.
  std::vector<ColliderShape> built_shapes_;
  float built_density_ = 0;
  int built_layer_ = 0;  // read by the contact filter during the step
  // What `built_shapes_` was last worked out from (false: not known, work it out again): the
  // local pieces, the offset, each object from this one up to the body's object (exclusive)
  // with its transform revision, and the body object's world scale.
  bool inputs_known_ = false;
  std::vector<ColliderShape> built_local_shapes_;
  Vec2 built_offset_;
  std::vector<std::pair<ObjectId, std::uint64_t>> built_chain_;
  Vec2 built_body_scale_;
  // Where `own_body_` was last put, to tell when the object moved.
  Vec2 synced_position_;
  float synced_rotation_ = 0;
  std::uint64_t synced_revision_ = 0;
  std::uint64_t synced_world_revision_ = 0;
  bool reshaped_ = false;  // pieces on `own_body_` changed in place: the broad phase is due
};

}  // namespace engine
