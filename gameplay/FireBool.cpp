#include "gameplay/FireBool.h"

#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace po {

namespace {
// How far a fireball flies before it burns out, world units.
constexpr float kRange = 10;
// World units per second.
constexpr float kSpeed = 5;
// Once in flight the trail is kept short, so it does not smear along the whole path.
constexpr float kFlightTrailLifetime = 0.4f;
}  // namespace

void FireBool::on_frame() {
  const engine::Vec2 here = object().world_position();
  if ((here - startpos).length() >= kRange)
    world().destroy(object());
  if (fire) {
    const float step = static_cast<float>(world().delta_time()) * kSpeed;
    object().set_world_position(here + direction * step);
  }
}

void FireBool::sb0() {
  if (!object().children().empty())
    object().children().front()->set_active(true);
}

void FireBool::sb1(engine::Vec2 dir) {
  startpos = object().world_position();
  if (auto* body = object().get<engine::RigidBody>())
    body->set_simulated(true);
  direction = dir;
  if (!object().children().empty()) {
    if (auto* trail = object().children().front()->get<engine::ParticleSystem>()) {
      trail->def.lifetime_min = kFlightTrailLifetime;
      trail->def.lifetime_max = kFlightTrailLifetime;
    }
  }
  fire = true;
}

}  // namespace po
