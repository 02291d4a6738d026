#pragma once

#include <cstdint>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class b2Body;

namespace engine {

class Physics;

enum class BodyType {
  Dynamic,    // moved by forces, gravity and contacts; physics writes its pose to the object
  Kinematic,  // follows its object (and its own velocity); pushes dynamic bodies, is not pushed
  Static,     // follows its object; never moves by itself
};

// Makes its object a body in the physics world. Colliders on the object and on descendants
// without a RigidBody of their own make up its shape.
//
// Its object's world pose is the body's pose: physics reads it whenever the object was moved
// by anyone else (a teleport, or a parent that turned) and writes it back after each step for
// bodies that move by themselves. A body that is not simulated, or whose object is inactive or
// being destroyed, takes no part in contacts or queries and just follows its object.
//
// The scene-data fields may change at any time; physics applies them at its next phase (the
// setters apply them at once). Without a Physics in the world's services a RigidBody does
// nothing and its velocities read zero.
class RigidBody : public Behaviour {
 public:
  ~RigidBody() override;

  void on_created() override;

  // Velocities are in world units per second and degrees per second (positive
  // counter-clockwise). A kinematic body keeps the velocity given here between frames in
  // which its object is not moved by others.
  Vec2 velocity() const;
  void set_velocity(Vec2 velocity);
  float angular_velocity() const;
  void set_angular_velocity(float degrees_per_second);
  // Acts during the next step only; push every frame for a lasting force.
  void add_force(Vec2 force);
  // Changes the velocity at once; applied at `world_point` it also spins the body.
  void add_impulse(Vec2 impulse, std::optional<Vec2> world_point = std::nullopt);
  void set_simulated(bool on);
  void set_type(BodyType body_type);
  void set_gravity_scale(float scale);

  // Where the simulation has the body, in the world (degrees for the rotation). For a body
  // that does not move by itself this is its object's pose as of the last physics phase;
  // without physics it is the object's pose now.
  Vec2 position() const;
  float rotation() const;

  // Scene data.
  BodyType type = BodyType::Dynamic;
  float gravity_scale = 1;
  bool simulated = true;
  bool fixed_rotation = false;
  // Hold the world x or y coordinate where it is; forces and contacts never change it.
  bool freeze_x = false;
  bool freeze_y = false;
  float linear_damping = 0;
  float angular_damping = 0;
  // When above zero, the body weighs this much whatever its colliders' density; otherwise the
  // colliders' areas and densities decide.
  float mass = 0;

 private:
  friend class Physics;

  void leave_systems() override;

  // Runtime state, owned by physics; null while the world has no physics.
  Physics* physics_ = nullptr;
  b2Body* body_ = nullptr;
  // What the body was last given, so changed fields can be told apart.
  BodyType applied_type_ = BodyType::Dynamic;
  float applied_gravity_scale_ = 1;
  bool applied_enabled_ = true;
  bool applied_fixed_rotation_ = false;
  float applied_linear_damping_ = 0;
  float applied_angular_damping_ = 0;
  float applied_mass_ = 0;
  bool mass_stale_ = true;  // the fixtures changed since the mass override was applied
  // A kinematic body's own velocity, restored on frames it is not following its object.
  Vec2 kinematic_velocity_;
  float kinematic_angular_velocity_ = 0;  // radians per second
  bool placed_ = false;           // false until the first phase put the body where its object is
  bool followed_object_ = false;  // this step moves it to its object, not by its own velocity
  bool reshaped_ = false;         // a collider's pieces changed in place: the broad phase is due
  // The object's world pose and transform revision when physics last read or wrote it.
  Vec2 synced_position_;
  float synced_rotation_ = 0;
  std::uint64_t synced_revision_ = 0;
  std::uint64_t synced_world_revision_ = 0;
  // The body's pose when last written to the object; unchanged means nothing to write.
  Vec2 written_position_;
  float written_angle_ = 0;
};

}  // namespace engine
