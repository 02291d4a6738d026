/*
 * Shared helpers for hazard behaviours: random draws, turning, a timed size pulse and a fall rate.
 * FallRate keeps its drawn value when the object has no body yet, so draw must come before
 * apply_pending.
 */
#include "gameplay/HazardMotion.h"

#include <cmath>

#include "engine/RigidBody.h"

namespace po {

namespace {
constexpr double kPulseSeconds = 0.2;
}  // namespace

int draw_spin_direction(engine::Random& random) {
  int x = 1;
  if (random.range(0, 1) == 1)
    x = -1;
  return x;
}

void spin(engine::Object& object, double seconds, int rate, int direction) {
  object.rotate(static_cast<float>(seconds * rate * direction));
}

float draw_fall_rate(engine::Random& random) {
  const float drawn = random.range(0.1f, 0.7f);
  // Under the default rounding mode nearbyint sends halves to the even neighbour. Working in
  // double keeps the product from picking up a float rounding of its own.
  const double tenths = std::nearbyint(static_cast<double>(drawn) * 10.0);
  return static_cast<float>(tenths / 10.0);
}

void set_size(engine::Object& object, float size) {
  object.set_local_scale({size, size});
}

// The sizes are passed by value so the coroutine keeps its own copy across the waits.
engine::Sequence pulse_then_grow(engine::Object& object, engine::Random& random, SizePulse sizes) {
  co_await engine::wait_seconds(random.range(1, 2));
  // Even steps show a, odd ones b; five steps take 1 s, so the full size comes 2 or 3 s after the
  // start.
  for (int i = 0; i < 5; ++i) {
    set_size(object, i % 2 == 0 ? sizes.a : sizes.b);
    co_await engine::wait_seconds(kPulseSeconds);
  }
  set_size(object, sizes.full);
}

void FallRate::draw(engine::Object& object, engine::Random& random) {
  const float scale = draw_fall_rate(random);
  if (auto* body = object.get<engine::RigidBody>()) {
    body->set_gravity_scale(scale);
    // Drops an older waiting rate, which apply_pending would otherwise put over this one.
    pending_.reset();
  } else {
    pending_ = scale;
  }
}

void FallRate::apply_pending(engine::Object& object) {
  if (!pending_)
    return;
  if (auto* body = object.get<engine::RigidBody>()) {
    body->set_gravity_scale(*pending_);
    pending_.reset();
  }
}

}  // namespace po
