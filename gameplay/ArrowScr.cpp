#include "gameplay/ArrowScr.h"

#include <cassert>

#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace po {

namespace {
constexpr engine::Vec2 kShotVelocity{0, -10};
constexpr double kWarningSeconds = 1;
}  // namespace

void ArrowScr::on_started() {
  start_sequence(Rand());
}

engine::Sequence ArrowScr::Rand() {
  co_await engine::wait_seconds(world().random().range(1, 3));

  // The first child is the warning the player gets before the shot.
  assert(!object().children().empty() && "an arrow needs its warning as first child");
  if (!object().children().empty())
    object().children().front()->set_active(true);
  co_await engine::wait_seconds(kWarningSeconds);

  auto* body = object().get<engine::RigidBody>();
  assert(body && "an arrow needs a RigidBody");
  if (body) {
    body->set_velocity(kShotVelocity);
    body->set_simulated(true);
  }
  // Leave the hazard it may be mounted on, so it flies on its own. Without a hazard container
  // (a scene under construction) it becomes a root object, which leaves the mount just the same.
  object().set_parent(world().find("BlockMain"), /*keep_world=*/true);
}

}  // namespace po
