/*
 * Signs up with Physics on creation and leaves it at the latest on destruction.
 */
#include "engine/Collider.h"

#include "engine/Physics.h"
#include "engine/World.h"

namespace engine {

// The virtual call stops at Collider's own version here, since derived parts are already
// destroyed.
Collider::~Collider() {
  leave_systems();
}

void Collider::leave_systems() {
  if (physics_)
    physics_->remove_collider(*this);
}

void Collider::on_created() {
  if (auto* physics = world().services().find<Physics>())
    physics->add_collider(*this);
}

}  // namespace engine
