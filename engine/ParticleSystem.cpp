#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

namespace {

// Four lanes of floats or of whole numbers: a blast starts a few hundred particles in one frame,
// and the same sums for four particles at once cost about what one particle's did. The vector
// operations round exactly as their one-lane forms, so every particle comes out bit for bit as
// it would one at a time.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

F4 all(float v) {
  return F4{v, v, v, v};
}

F4 select(I4 mask, F4 yes, F4 no) {
  return reinterpret_cast<F4>((reinterpret_cast<I4>(yes) & mask) |
                              (reinterpret_cast<I4>(no) & ~mask));
}

F4 square_root(F4 v) {
#if defined(__SSE__)
  return _mm_sqrt_ps(v);
#else
  for (int i = 0; i < 4; ++i) v[i] = std::sqrt(v[i]);
  return v;
#endif
}

// Four of ParticleSystem::direction's turns at once, the same operations in the same order,
// for angles within half a billion turns of zero (the quarter is counted in 32 bits here).
struct Turns {
  F4 c;
  F4 s;
};

[[gnu::always_inline]] inline Turns directions(F4 degrees) {
  const F4 quarters = degrees * (1.0f / 90.0f);
  const F4 half = select(quarters < 0.0f, all(-0.5f), all(0.5f));
  const I4 quarter = __builtin_convertvector(quarters + half, I4);
  const F4 x =
      (degrees - __builtin_convertvector(quarter, F4) * 90.0f) * (3.14159265358979f / 180.0f);
  const F4 z = x * x;
  const F4 s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
  const F4 c =
      1.0f - 0.5f * z +
      z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
  // Odd quarters swap the cosine and the sine; the second and third negate the cosine, the
  // third and fourth the sine.
  const I4 turn = quarter & 3;
  const I4 odd = (turn & 1) != 0;
  const F4 cos = select(odd, s, c), sin = select(odd, c, s);
  const I4 sign = I4{} + std::numeric_limits<std::int32_t>::min();  // -0.0f's bits
  const I4 flip_cos = ((turn + 1) & 2) != 0, flip_sin = (turn & 2) != 0;
  return {reinterpret_cast<F4>(reinterpret_cast<I4>(cos) ^ (sign & flip_cos)),
          reinterpret_cast<F4>(reinterpret_cast<I4>(sin) ^ (sign & flip_sin))};
}

// The most particles started from one round of draws: their draws wait on the stack.
constexpr int kBatch = 64;

// What every particle of one emission shares.
struct Emission {
  Vec2 origin;
  float heading;
  float spread;
  float speed_min, speed_span;
  float life_min, life_span;
  float radius;
  Vec2 box;
  Turn box_turn;
};

// Where a particle starts: at the origin, in the disc around it, in the turned box. Each
// draws its own numbers: three, five and five.
enum class Place { kOrigin, kDisc, kBox };

// Starts `particles` (at most kBatch, their ages already 0) with the draws from `random` that one
// particle after the other would make, in their order: direction, speed, then the place's two,
// then the lifetime.
template <Place kPlace>
void start(const Emission& e, Random& random, ParticleSystem::Particle* particles, int count) {
  constexpr int kDraws = kPlace == Place::kOrigin ? 3 : 5;
  alignas(16) std::int32_t drawn[kDraws][kBatch];
  // The draws first, one particle after another: the source's order. The 24 bits a draw keeps
  // are turned into floats four at a time below, as value() would one at a time.
  for (int i = 0; i < count; ++i) {
    for (int d = 0; d < kDraws; ++d)
      drawn[d][i] = static_cast<std::int32_t>(random.next_u64() >> 40);
  }
  for (int i = count; i % 4 != 0; ++i) {
    for (int d = 0; d < kDraws; ++d) drawn[d][i] = 0;
  }
  auto value = [&drawn](int d, int i) {
    I4 bits;
    std::memcpy(&bits, &drawn[d][i], sizeof bits);
    return __builtin_convertvector(bits, F4) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < count; i += 4) {
    const F4 angle = e.heading + (value(0, i) - 0.5f) * e.spread;
    const F4 speed = e.speed_min + value(1, i) * e.speed_span;
    const Turns heading = directions(angle);
    const F4 vx = speed * heading.c - 0.0f * heading.s;
    const F4 vy = speed * heading.s + 0.0f * heading.c;
    F4 px = all(e.origin.x), py = all(e.origin.y);
    if constexpr (kPlace == Place::kBox) {
      const F4 ox = (value(2, i) - 0.5f) * e.box.x, oy = (value(3, i) - 0.5f) * e.box.y;
      px = px + (ox * e.box_turn.c - oy * e.box_turn.s);
      py = py + (ox * e.box_turn.s + oy * e.box_turn.c);
    } else if constexpr (kPlace == Place::kDisc) {
      // sqrt keeps the disc evenly filled instead of crowding its centre.
      const F4 r = e.radius * square_root(value(2, i));
      const Turns round = directions(value(3, i) * 360.0f);
      px = px + (r * round.c - 0.0f * round.s);
      py = py + (r * round.s + 0.0f * round.c);
    }
    const F4 life = e.life_min + value(kDraws - 1, i) * e.life_span;
    const F4 lifetime = select(1e-3f < life, life, all(1e-3f));
    for (int l = 0; l < std::min(4, count - i); ++l) {
      ParticleSystem::Particle& p = particles[i + l];
      p.position = {px[l], py[l]};
      p.velocity = {vx[l], vy[l]};
      p.lifetime = lifetime[l];
    }
  }
}

}  // namespace

void ParticleSystem::emit(int count) {
  const int room = std::min(count, def.max_particles - static_cast<int>(particles_.size()));
  if (room <= 0)
    return;
  // The loop draws from a copy of the cosmetic source, put back after it, so the source stays in
  // registers; the draws are the same, in the same order.
  Random& source = world().cosmetic_random();
  Random random = source;
  const float turn = def.world_space ? object().world_rotation() : 0.0f;
  Emission e{.origin = def.world_space ? object().world_position() : Vec2{},
             .heading = def.direction + turn,
             .spread = def.spread,
             .speed_min = def.speed_min,
             .speed_span = def.speed_max - def.speed_min,
             .life_min = def.lifetime_min,
             .life_span = def.lifetime_max - def.lifetime_min,
             .radius = def.emit_radius,
             .box = def.emit_box,
             .box_turn = {}};
  const Place place = e.box.x > 0 && e.box.y > 0 ? Place::kBox
                      : e.radius > 0             ? Place::kDisc
                                                 : Place::kOrigin;
  if (place == Place::kBox && def.world_space)
    e.box_turn = Turn::of_degrees(turn);
  const std::size_t first = particles_.size();
  particles_.resize(first + static_cast<std::size_t>(room));
  for (int done = 0; done < room; done += kBatch) {
    Particle* p = particles_.data() + first + done;
    const int n = std::min(kBatch, room - done);
    switch (place) {
      case Place::kOrigin:
        start<Place::kOrigin>(e, random, p, n);
        break;
      case Place::kDisc:
        start<Place::kDisc>(e, random, p, n);
        break;
      case Place::kBox:
        start<Place::kBox>(e, random, p, n);
        break;
    }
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
