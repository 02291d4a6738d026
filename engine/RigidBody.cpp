/*
 * Passes velocity, force and pose calls on to a Box2D body, with degrees on the caller's side and
 * radians on Box2D's. Velocities, forces and impulses go straight to the body and are dropped, not
 * queued, while there is none. Changes of type, gravity scale or simulation are stored in the
 * field first and then handed to physics.
 */
#include "engine/RigidBody.h"

#include <box2d/box2d.h>

#include <numbers>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace engine {

namespace {
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180;
}  // namespace

RigidBody::~RigidBody() {
  // In a destructor this virtual call resolves to this class's own version, never to a further
  // derived override.
  leave_systems();
}

void RigidBody::leave_systems() {
  if (physics_)
    physics_->remove_body(*this);
}

void RigidBody::on_created() {
  if (auto* physics = world().services().find<Physics>())
    physics->add_body(*this);
}

Vec2 RigidBody::velocity() const {
  if (!body_)
    return {};
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void RigidBody::set_velocity(Vec2 velocity) {
  if (!body_)
    return;
  // Tests the type last applied to the body, since `type` may already hold a change physics has
  // not taken up.
  if (applied_type_ == BodyType::Kinematic)
    kinematic_velocity_ = velocity;
  body_->SetLinearVelocity({velocity.x, velocity.y});
}

float RigidBody::angular_velocity() const {
  return body_ ? body_->GetAngularVelocity() / kRadiansPerDegree : 0;
}

void RigidBody::set_angular_velocity(float degrees_per_second) {
  if (!body_)
    return;
  // 90 degrees per second becomes about 1.571 here, and angular_velocity() divides by the same
  // factor to give 90 back.
  const float w = degrees_per_second * kRadiansPerDegree;
  if (applied_type_ == BodyType::Kinematic)
    kinematic_angular_velocity_ = w;
  body_->SetAngularVelocity(w);
}

void RigidBody::add_force(Vec2 force) {
  if (body_)
    body_->ApplyForceToCenter({force.x, force.y}, true);
}

void RigidBody::add_impulse(Vec2 impulse, std::optional<Vec2> world_point) {
  if (!body_)
    return;
  if (world_point) {
    body_->ApplyLinearImpulse({impulse.x, impulse.y}, {world_point->x, world_point->y}, true);
  } else {
    body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
  }
}

void RigidBody::set_simulated(bool on) {
  // Set before the call, because update_body is given only this object to read the new value from.
  simulated = on;
  if (physics_)
    physics_->update_body(*this);
}

void RigidBody::set_type(BodyType body_type) {
  type = body_type;
  if (physics_)
    physics_->update_body(*this);
}

void RigidBody::set_gravity_scale(float scale) {
  gravity_scale = scale;
  if (physics_)
    physics_->update_body(*this);
}

Vec2 RigidBody::position() const {
  if (!body_)
    return object().world_position();
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

float RigidBody::rotation() const {
  // Box2D does not wrap the angle, so two full turns read as 720, not 0.
  return body_ ? body_->GetAngle() / kRadiansPerDegree : object().world_rotation();
}

}  // namespace engine
