#include "gameplay/IceWall.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "state/TagsEnum.h"

namespace po {

namespace {
// How much of the wall's picture remains once it has melted.
constexpr float kMeltedAlpha = 0.25f;
// How close to the resting line an object counts as resting on it.
constexpr float kOnTheLine = 1e-4f;
// How long a shattered object's effect stays.
constexpr double kShatterSeconds = 1.5;
}  // namespace

void IceWall::on_after_frame() {
  if (melt_length > 0 && !melted) {
    melt_left = std::max(0.0f, melt_left - static_cast<float>(world().delta_time()));
    const float alpha = kMeltedAlpha + (1 - kMeltedAlpha) * (melt_left / melt_length);
    for (auto* sprite : object().get_all<engine::SpriteRenderer>())
      sprite->tint.a = static_cast<std::uint8_t>(255 * alpha);
    // Frames of float seconds do not sum to the melt exactly: within a hair is over.
    if (melt_left <= 1e-4f) {
      melted = true;
      shatter_what_it_holds();
      return;
    }
  }
  if (!melted)
    hold_what_falls();
}

void IceWall::melt(float seconds) {
  melt_length = std::max(seconds, 1e-3f);
  melt_left = melt_length;
}

void IceWall::hold_what_falls() {
  // Rebuilt every frame: what rests on the wall now, so nothing gone or knocked off lingers.
  held.clear();
  if (!blMain)
    return;
  const float line = object().world_position().y + rest_height;
  const auto* physics = world().services().find<engine::Physics>();
  for (engine::Object* falling : blMain->children()) {
    // Only hazards: a pickup drifts through the ice to the head, never lost on the wall.
    if (falling->pending_destroy() || !falling->active() ||
        falling->tag() != name_of(TagsEnum::block))
      continue;
    auto* body = falling->get<engine::RigidBody>();
    // A frozen or not yet launched body is not falling.
    if (!body || body->type != engine::BodyType::Dynamic || !body->simulated)
      continue;
    engine::Vec2 at = falling->world_position();
    // Resting exactly on the line (a weightless shot stays there) counts as held too.
    if (at.y > line + kOnTheLine || at.y < line - catch_depth)
      continue;
    engine::Vec2 velocity = body->velocity();
    if (velocity.y > 0)
      continue;
    if (at.y < line) {
      at.y = line;
      falling->set_world_position(at);
    }
    if (velocity.y < 0) {
      velocity.y = 0;
      body->set_velocity(velocity);
    }
    // The wall bears its weight through the next step, so it rests without being put back
    // every frame (which would make physics re-file it each time). The sum is the physics'
    // own, so the two cancel exactly.
    if (physics && body->mass > 0)
      body->add_force(physics->gravity() * (body->gravity_scale * body->mass) * -1.0f);
    held.emplace_back(*falling);
  }
}

void IceWall::shatter_what_it_holds() {
  const float line = object().world_position().y + rest_height;
  for (const engine::ObjectHandle& handle : held) {
    engine::Object* o = handle.get();
    // Gone already (a bomb, the star), or knocked off the wall since.
    if (!o || o->pending_destroy() || std::abs(o->world_position().y - line) > catch_depth)
      continue;
    // Frozen by a death: the play area stays as the player last saw it.
    if (auto* body = o->get<engine::RigidBody>(); body && body->type != engine::BodyType::Dynamic)
      continue;
    if (shatter) {
      engine::Object& burst = world().instantiate(shatter);
      burst.set_world_position(o->world_position());
      world().destroy(burst, kShatterSeconds);
    }
    world().destroy(*o);
  }
  held.clear();
}

}  // namespace po
