#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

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
  Random& random = world().cosmetic_random();
  const Vec2 origin = def.world_space ? object().world_position() : Vec2{};
  const float turn = def.world_space ? object().world_rotation() : 0.0f;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < def.max_particles; ++i) {
    Particle p;
    const float angle = def.direction + turn + (random.value() - 0.5f) * def.spread;
    const float speed = def.speed_min + random.value() * (def.speed_max - def.speed_min);
    p.velocity = rotated({speed, 0}, angle);
    p.position = origin;
    if (def.emit_box.x > 0 && def.emit_box.y > 0) {
      const Vec2 offset{(random.value() - 0.5f) * def.emit_box.x,
                        (random.value() - 0.5f) * def.emit_box.y};
      p.position += def.world_space ? rotated(offset, turn) : offset;
    } else if (def.emit_radius > 0) {
      // sqrt keeps the disc evenly filled instead of crowding its centre.
      const float r = def.emit_radius * std::sqrt(random.value());
      p.position += rotated({r, 0}, random.value() * 360.0f);
    }
    p.lifetime =
        std::max(1e-3f, def.lifetime_min + random.value() * (def.lifetime_max - def.lifetime_min));
    particles_.push_back(p);
  }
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
