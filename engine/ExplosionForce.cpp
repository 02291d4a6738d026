#include "engine/ExplosionForce.h"

#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace engine {

void ExplosionForce::explode(Vec2 at) {
  if (radius <= 0)
    return;
  constexpr Vec2 kUp{0, 1};
  for (RigidBody* body : world().find_all<RigidBody>()) {
    if (body->type != BodyType::Dynamic || !body->simulated)
      continue;
    // The object's pose, not the body's: a body woken this frame has not been placed yet.
    const Vec2 away = body->object().world_position() - at;
    const float distance = away.length();
    if (distance >= radius)
      continue;
    Vec2 direction = kUp;
    if (distance > 0) {
      const Vec2 tilted = away * (1 / distance) + kUp * upliftModifier;
      // Straight down with a full lift cancels out: such a body just goes up.
      if (const float length = tilted.length(); length > 1e-6f)
        direction = tilted * (1 / length);
    }
    body->add_force(direction * (force * (1 - distance / radius)));
  }
}

}  // namespace engine
