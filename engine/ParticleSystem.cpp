#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

Turn ParticleSystem::direction(float degrees) {
  // Reduced in degrees, where a quarter turn is exact, to [-45, 45]; then the two short
  // polynomials that are float's sine and cosine there (Cody and Waite's, as Cephes has them).
  // Rounded by hand: std::nearbyint is a call into libm on the plain x86-64 instruction set.
  const float quarters = degrees * (1.0f / 90.0f);
  const auto quarter = static_cast<long long>(quarters + (quarters < 0 ? -0.5f : 0.5f));
  const float x = (degrees - static_cast<float>(quarter) * 90.0f) * (3.14159265358979f / 180.0f);
  const float z = x * x;
  const float s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
  const float c =
      1.0f - 0.5f * z +
      z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
  // The quarter's remainder by 4, kept non-negative for turns below zero.
  switch (quarter & 3) {
    case 0:
      return {c, s};
    case 1:
      return {-s, c};
    case 2:
      return {-c, -s};
    default:
      return {s, -c};
  }
}

void ParticleSystem::on_started() {
  if (def.play_on_start)
    play();
}

void ParticleSystem::on_frame() {
  const float dt = static_cast<float>(world().delta_time());
  // Gravity is given in the world; a local system feels it turned into the object's frame.
  const Vec2 gravity =
      def.world_space ? def.gravity : rotated(def.gravity, -object().world_rotation());
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_)
    return;
  pending_ += def.rate * dt;
  const int due = static_cast<int>(pending_);
  pending_ -= static_cast<float>(due);
  emit(due);
  if (!def.looping) {
    played_for_ += dt;
    if (played_for_ >= def.duration)
      playing_ = false;
  }
}

void ParticleSystem::play() {
  playing_ = true;
  pending_ = 0;
  played_for_ = 0;
  if (particles_.capacity() < static_cast<std::size_t>(std::max(0, def.max_particles))) {
    particles_.reserve(static_cast<std::size_t>(def.max_particles));
  }
  emit(def.burst);
}

void ParticleSystem::stop() {
  playing_ = false;
}

void ParticleSystem::emit(int count) {
  const int room = std::min(count, def.max_particles - static_cast<int>(particles_.size()));
  if (room <= 0)
    return;
  // A blast starts a few hundred particles in one frame. The loop draws from a copy of the
  // cosmetic source, put back after it, and reads the definition from locals, so neither goes
  // through memory at every particle; the draws and every sum are the same, in the same order.
  Random& source = world().cosmetic_random();
  Random random = source;
  const Vec2 origin = def.world_space ? object().world_position() : Vec2{};
  const float turn = def.world_space ? object().world_rotation() : 0.0f;
  const Turn box_turn = def.world_space ? Turn::of_degrees(turn) : Turn{};
  const float heading = def.direction + turn;
  const float spread = def.spread;
  const float speed_min = def.speed_min, speed_span = def.speed_max - def.speed_min;
  const float life_min = def.lifetime_min, life_span = def.lifetime_max - def.lifetime_min;
  const Vec2 box = def.emit_box;
  const bool in_box = box.x > 0 && box.y > 0;
  const float radius = def.emit_radius;
  const std::size_t first = particles_.size();
  particles_.resize(first + static_cast<std::size_t>(room));
  for (Particle* p = particles_.data() + first; p != particles_.data() + particles_.size(); ++p) {
    const float angle = heading + (random.value() - 0.5f) * spread;
    const float speed = speed_min + random.value() * speed_span;
    p->velocity = rotated({speed, 0}, direction(angle));
    p->position = origin;
    if (in_box) {
      const Vec2 offset{(random.value() - 0.5f) * box.x, (random.value() - 0.5f) * box.y};
      p->position += rotated(offset, box_turn);
    } else if (radius > 0) {
      // sqrt keeps the disc evenly filled instead of crowding its centre.
      const float r = radius * std::sqrt(random.value());
      p->position += rotated({r, 0}, direction(random.value() * 360.0f));
    }
    p->lifetime = std::max(1e-3f, life_min + random.value() * life_span);
  }
  source = random;
}

float ParticleSystem::progress(const Particle& p) {
  return std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
}

float ParticleSystem::size_of(const Particle& p) const {
  return def.start_size + (def.end_size - def.start_size) * progress(p);
}

Color ParticleSystem::color_of(const Particle& p) const {
  return lerp(def.start_color, def.end_color, progress(p));
}

}  // namespace engine
