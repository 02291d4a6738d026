#include "engine/ParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

namespace {
constexpr std::uint32_t kSignBit = 0x80000000u;  // -0.0f's bits
// The cosmetic numbers worked out ahead in a frame, until the source has its most ready: well
// above what the busiest stream of sparks draws a frame (the star's glow, about 30), so that a
// bomb's blasts' draws are made again in a dozen frames after them, a little in each.
constexpr std::size_t kDrawsAhead = 128;
}  // namespace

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
  // The quarter's remainder by 4 is in its two lowest bits, for turns below zero too. Odd
  // quarters swap the cosine and the sine; the second and third negate the cosine (bit 1 of the
  // quarter plus one), the third and fourth the sine (bit 1 of the quarter): that bit moved up
  // to the sign's place flips it. No branch: a burst's turns fall in every quarter, which no
  // processor foresees.
  const auto q = static_cast<std::uint32_t>(quarter);
  const auto c_bits = std::bit_cast<std::uint32_t>(c), s_bits = std::bit_cast<std::uint32_t>(s);
  const std::uint32_t swap = (c_bits ^ s_bits) & (0u - (q & 1u));
  const std::uint32_t flip_cos = ((q + 1u) << 30) & kSignBit, flip_sin = (q << 30) & kSignBit;
  return {std::bit_cast<float>(c_bits ^ swap ^ flip_cos),
          std::bit_cast<float>(s_bits ^ swap ^ flip_sin)};
}

void ParticleSystem::on_started() {
  if (def.play_on_start)
    play();
}

void ParticleSystem::on_frame() {
  // Some of the cosmetic numbers to come, worked out now, in the frames between bursts: a burst
  // (a bomb's blasts start over a thousand draws at once) reads them instead of making them.
  world().cosmetic_random().draw_ahead(kDrawsAhead, world().frame());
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
using U4 = std::uint32_t __attribute__((vector_size(16)));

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
  const U4 sign = U4{} + kSignBit;
  const F4 quarters = degrees * (1.0f / 90.0f);
  // Half away from zero: 0.5 with the quarters' sign. A quarter of -0 takes -0.5 where
  // direction() adds 0.5, and both truncate to the same 0.
  const F4 half = reinterpret_cast<F4>((reinterpret_cast<U4>(quarters) & sign) |
                                       reinterpret_cast<U4>(all(0.5f)));
  const I4 quarter = __builtin_convertvector(quarters + half, I4);
  const F4 x =
      (degrees - __builtin_convertvector(quarter, F4) * 90.0f) * (3.14159265358979f / 180.0f);
  const F4 z = x * x;
  const F4 s = x + x * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
  const F4 c =
      1.0f - 0.5f * z +
      z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
  // The quarters' turns as direction() makes them, without a branch.
  const U4 q = reinterpret_cast<U4>(quarter);
  const U4 odd = U4{} - (q & 1u);
  const U4 swap = (reinterpret_cast<U4>(c) ^ reinterpret_cast<U4>(s)) & odd;
  const U4 flip_cos = ((q + 1u) << 30) & sign, flip_sin = (q << 30) & sign;
  return {reinterpret_cast<F4>(reinterpret_cast<U4>(c) ^ swap ^ flip_cos),
          reinterpret_cast<F4>(reinterpret_cast<U4>(s) ^ swap ^ flip_sin)};
}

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

// Puts four particles' floats in their places: each particle's position and velocity are one
// row of four, its age and lifetime a pair.
void store(ParticleSystem::Particle* p, F4 px, F4 py, F4 vx, F4 vy, F4 lifetime) {
  static_assert(sizeof(ParticleSystem::Particle) == 6 * sizeof(float));
  static_assert(offsetof(ParticleSystem::Particle, velocity) == 2 * sizeof(float));
  static_assert(offsetof(ParticleSystem::Particle, age) == 4 * sizeof(float));
#if defined(__SSE__)
  const __m128 places_low = _mm_unpacklo_ps(px, py), places_high = _mm_unpackhi_ps(px, py);
  const __m128 speeds_low = _mm_unpacklo_ps(vx, vy), speeds_high = _mm_unpackhi_ps(vx, vy);
  const __m128 lives_low = _mm_unpacklo_ps(_mm_setzero_ps(), lifetime);
  const __m128 lives_high = _mm_unpackhi_ps(_mm_setzero_ps(), lifetime);
  auto at = [p](int i) { return reinterpret_cast<float*>(p + i); };
  _mm_storeu_ps(at(0), _mm_movelh_ps(places_low, speeds_low));
  _mm_storeu_ps(at(1), _mm_movehl_ps(speeds_low, places_low));
  _mm_storeu_ps(at(2), _mm_movelh_ps(places_high, speeds_high));
  _mm_storeu_ps(at(3), _mm_movehl_ps(speeds_high, places_high));
  _mm_storel_pi(reinterpret_cast<__m64*>(at(0) + 4), lives_low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(at(1) + 4), lives_low);
  _mm_storel_pi(reinterpret_cast<__m64*>(at(2) + 4), lives_high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(at(3) + 4), lives_high);
#else
  for (int l = 0; l < 4; ++l) {
    p[l].position = {px[l], py[l]};
    p[l].velocity = {vx[l], vy[l]};
    p[l].age = 0;
    p[l].lifetime = lifetime[l];
  }
#endif
}

// The most particles started from one round of draws: their draws wait on the stack.
constexpr int kBatch = 64;

// Starts `particles` (at most kBatch) with the draws from `random` that one particle after the
// other would make, in their order: direction, speed, then the place's two, then the lifetime.
template <Place kPlace>
void start(const Emission& e, Random& random, ParticleSystem::Particle* particles, int count) {
  constexpr int kDraws = kPlace == Place::kOrigin ? 3 : 5;
  // The draws first, one particle after another: the source's order. Most often the source
  // worked them out in the frames before (see on_frame), and they are only read here. The 24
  // bits a draw keeps are turned into floats four at a time below, as value() would one at a
  // time. (Read back only once they are all in place: a row of four read straight after its
  // four writes would wait for them to reach the cache.)
  static_assert(kBatch * kDraws <= Random::kMostAhead);
  alignas(16) std::int32_t drawn[kDraws][kBatch];
  const std::uint64_t* numbers = random.next_many(static_cast<std::size_t>(count) * kDraws);
  for (int i = 0; i < count; ++i) {
    for (int d = 0; d < kDraws; ++d)
      drawn[d][i] = static_cast<std::int32_t>(numbers[i * kDraws + d] >> 40);
  }
  for (int i = count; i % 4 != 0; ++i) {
    for (int d = 0; d < kDraws; ++d) drawn[d][i] = 0;
  }
  // The emission's numbers, four lanes wide once and for all: read from `e` in the loop, each
  // would be fetched again after every particle written, which might have changed it.
  const F4 heading = all(e.heading), spread = all(e.spread);
  const F4 speed_min = all(e.speed_min), speed_span = all(e.speed_span);
  const F4 life_min = all(e.life_min), life_span = all(e.life_span);
  const F4 origin_x = all(e.origin.x), origin_y = all(e.origin.y);
  const F4 radius = all(e.radius), box_x = all(e.box.x), box_y = all(e.box.y);
  const F4 box_c = all(e.box_turn.c), box_s = all(e.box_turn.s);
  for (int i = 0; i < count; i += 4) {
    auto value = [&drawn, i](int d) {
      I4 bits;
      std::memcpy(&bits, &drawn[d][i], sizeof bits);
      return __builtin_convertvector(bits, F4) / static_cast<float>(1 << 24);
    };
    const F4 angle = heading + (value(0) - 0.5f) * spread;
    const F4 speed = speed_min + value(1) * speed_span;
    const Turns turn = directions(angle);
    const F4 vx = speed * turn.c - 0.0f * turn.s;
    const F4 vy = speed * turn.s + 0.0f * turn.c;
    F4 px = origin_x, py = origin_y;
    if constexpr (kPlace == Place::kBox) {
      const F4 ox = (value(2) - 0.5f) * box_x, oy = (value(3) - 0.5f) * box_y;
      px = px + (ox * box_c - oy * box_s);
      py = py + (ox * box_s + oy * box_c);
    } else if constexpr (kPlace == Place::kDisc) {
      // sqrt keeps the disc evenly filled instead of crowding its centre.
      const F4 r = radius * square_root(value(2));
      const Turns round = directions(value(3) * 360.0f);
      px = px + (r * round.c - 0.0f * round.s);
      py = py + (r * round.s + 0.0f * round.c);
    }
    const F4 life = life_min + value(kDraws - 1) * life_span;
    const F4 lifetime = select(1e-3f < life, life, all(1e-3f));
    ParticleSystem::Particle* p = particles + i;
    if (count - i >= 4) {
      store(p, px, py, vx, vy, lifetime);
    } else {
      for (int l = 0; l < count - i; ++l) {
        p[l].position = {px[l], py[l]};
        p[l].velocity = {vx[l], vy[l]};
        p[l].age = 0;
        p[l].lifetime = lifetime[l];
      }
    }
  }
}

// One particle alone (a flash, a ring): the same sums one lane wide, which round as each lane
// of start() does, without the four lanes' setting up.
template <Place kPlace>
void start_one(const Emission& e, Random& random, ParticleSystem::Particle& p) {
  const float angle = e.heading + (random.value() - 0.5f) * e.spread;
  const float speed = e.speed_min + random.value() * e.speed_span;
  p.velocity = rotated({speed, 0}, ParticleSystem::direction(angle));
  p.position = e.origin;
  if constexpr (kPlace == Place::kBox) {
    const float ox = (random.value() - 0.5f) * e.box.x, oy = (random.value() - 0.5f) * e.box.y;
    p.position += rotated({ox, oy}, e.box_turn);
  } else if constexpr (kPlace == Place::kDisc) {
    const float r = e.radius * std::sqrt(random.value());
    p.position += rotated({r, 0}, ParticleSystem::direction(random.value() * 360.0f));
  }
  p.age = 0;
  p.lifetime = std::max(1e-3f, e.life_min + random.value() * e.life_span);
}

}  // namespace

void ParticleSystem::emit(int count) {
  const int room = std::min(count, def.max_particles - static_cast<int>(particles_.size()));
  if (room <= 0)
    return;
  Random& random = world().cosmetic_random();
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
  if (room == 1) {
    Particle& p = particles_[first];
    switch (place) {
      case Place::kOrigin:
        start_one<Place::kOrigin>(e, random, p);
        break;
      case Place::kDisc:
        start_one<Place::kDisc>(e, random, p);
        break;
      case Place::kBox:
        start_one<Place::kBox>(e, random, p);
        break;
    }
    return;
  }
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
