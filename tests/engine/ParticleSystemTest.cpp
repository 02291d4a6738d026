#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/ParticleSystem.h"
#include "engine/World.h"

namespace engine {
namespace {

TEST(ParticleSystemTest, ALifetimeChangedWhilePlayingAppliesToNewParticlesOnly) {
  World world;
  auto& sparks = world.create_object("sparks").add<ParticleSystem>();
  sparks.def.rate = 60;  // one a frame
  sparks.def.lifetime_min = sparks.def.lifetime_max = 2;
  for (int i = 0; i < 10; ++i) world.step();
  const auto old_count = sparks.particles().size();
  ASSERT_GE(old_count, 9u);

  sparks.def.lifetime_min = sparks.def.lifetime_max = 0.25f;
  for (int i = 0; i < 30; ++i) world.step();

  ASSERT_TRUE(sparks.playing());
  const auto& live = sparks.particles();
  const auto long_lived =
      std::count_if(live.begin(), live.end(), [](const auto& p) { return p.lifetime == 2.0f; });
  EXPECT_EQ(static_cast<std::size_t>(long_lived), old_count) << "the old ones keep their lives";
  // New ones live a quarter of a second: about 15 of them are alive at any time.
  const auto short_lived = live.size() - static_cast<std::size_t>(long_lived);
  EXPECT_GE(short_lived, 13u);
  EXPECT_LE(short_lived, 16u);
  for (const auto& p : live) EXPECT_LE(p.age, p.lifetime);
}

TEST(ParticleSystemTest, ABoxEmitterFillsItsTurnedRectangleAndNothingBeyond) {
  World world;
  engine::Object& bar = world.create_object("bar");
  bar.set_world_position({1, 2});
  bar.set_world_rotation(90);  // the 4 × 0.2 strip stands upright
  auto& frost = bar.add<ParticleSystem>();
  frost.def.rate = 0;
  frost.def.burst = 400;
  frost.def.max_particles = 400;
  frost.def.emit_radius = 3;  // the box wins over the disc
  frost.def.emit_box = {4, 0.2f};
  world.step();  // started: the burst, then one step of flight
  frost.clear();
  frost.emit(400);

  float low = 1e9f, high = -1e9f;
  for (const auto& p : frost.particles()) {
    EXPECT_NEAR(p.position.x, 1, 0.1f + 1e-4f);
    low = std::min(low, p.position.y);
    high = std::max(high, p.position.y);
  }
  EXPECT_GE(low, 0 - 1e-4f);
  EXPECT_LE(high, 4 + 1e-4f);
  EXPECT_LT(low, 0.3f) << "the whole length is used";
  EXPECT_GT(high, 3.7f);
}

TEST(ParticleSystemTest, ADirectionIsTheTurnOfItsAngleAllRoundAndBeyond) {
  // Quarter turns and their neighbours, both signs, several turns out, and the cones' edges the
  // game's effects use: within a few units in the last place of the library's cosine and sine.
  const float angles[] = {0,    1e-3f, 30,   44.999f, 45,     45.001f, 89.999f, 90,
                          135,  180,   225,  270,     315,    359.99f, 360,     -0.5f,
                          -45,  -90,   -135, -180,    -270,   -359,    -720.5f, 725,
                          1090, -15,   165,  52.3f,   -97.1f, 421.7f,  12345.6f};
  for (float a : angles) {
    const Turn want = Turn::of_degrees(a);
    const Turn got = ParticleSystem::direction(a);
    // of_degrees itself rounds the radians, which grows with the angle.
    const float tolerance =
        4 * std::numeric_limits<float>::epsilon() * std::max(1.0f, std::abs(a) / 90);
    EXPECT_NEAR(got.c, want.c, tolerance) << a << " degrees";
    EXPECT_NEAR(got.s, want.s, tolerance) << a << " degrees";
    EXPECT_NEAR(got.c * got.c + got.s * got.s, 1.0f, 4 * std::numeric_limits<float>::epsilon())
        << a << " degrees";
  }
  for (float a : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 360.0f}) {
    const Turn t = ParticleSystem::direction(a);
    EXPECT_EQ(std::abs(t.c) + std::abs(t.s), 1.0f) << a << " degrees: exact at a quarter turn";
  }
}

TEST(ParticleSystemTest, EmittingDrawsFiveCosmeticNumbersForEachParticleItMakes) {
  // A disc emitter draws direction, speed, radius, place round the disc and lifetime: five a
  // particle, and none for one it has no room for, so a full system never moves the source on.
  struct Case {
    int max_particles;
    int already;
    int asked;
    int made;
  };
  const Case cases[] = {{10, 0, 4, 4}, {10, 7, 6, 3}, {10, 10, 5, 0}, {10, 0, 0, 0}};
  for (const Case& c : cases) {
    World world;
    auto& sparks = world.create_object("sparks").add<ParticleSystem>();
    sparks.def.play_on_start = false;
    sparks.def.emit_radius = 0.5f;
    sparks.def.max_particles = c.max_particles;
    world.step();
    sparks.emit(c.already);
    Random expected = world.cosmetic_random();
    for (int i = 0; i < 5 * c.made; ++i) expected.value();
    sparks.emit(c.asked);
    EXPECT_EQ(static_cast<int>(sparks.particles().size()), c.already + c.made);
    EXPECT_EQ(world.cosmetic_random().next_u64(), expected.next_u64())
        << c.asked << " asked with " << c.already << " of " << c.max_particles;
  }
}

// One particle as emit() makes it, one draw after another, written plainly: what the emission
// four particles at a time must give, bit for bit, so that no drawn pixel moves.
ParticleSystem::Particle one_at_a_time(const ParticleSystem::Def& def, Vec2 origin, float turn,
                                       Random& random) {
  ParticleSystem::Particle p;
  const float angle = def.direction + turn + (random.value() - 0.5f) * def.spread;
  const float speed = def.speed_min + random.value() * (def.speed_max - def.speed_min);
  p.velocity = rotated({speed, 0}, ParticleSystem::direction(angle));
  p.position = origin;
  if (def.emit_box.x > 0 && def.emit_box.y > 0) {
    const Vec2 offset{(random.value() - 0.5f) * def.emit_box.x,
                      (random.value() - 0.5f) * def.emit_box.y};
    p.position += rotated(offset, def.world_space ? Turn::of_degrees(turn) : Turn{});
  } else if (def.emit_radius > 0) {
    const float r = def.emit_radius * std::sqrt(random.value());
    p.position += rotated({r, 0}, ParticleSystem::direction(random.value() * 360.0f));
  }
  p.lifetime =
      std::max(1e-3f, def.lifetime_min + random.value() * (def.lifetime_max - def.lifetime_min));
  return p;
}

TEST(ParticleSystemTest, EmittingManyAtOnceMakesEachParticleAsOneAtATimeWould) {
  struct Case {
    std::string name;
    ParticleSystem::Def def;
    int count;
    // The cosmetic numbers ready, worked out ahead, as the emission starts: none, fewer than it
    // draws, or all of them.
    std::size_t ahead = 0;
  };
  ParticleSystem::Def disc;  // the blasts' embers and smoke
  disc.emit_radius = 0.15f;
  disc.speed_min = 1.6f;
  disc.speed_max = 4.2f;
  disc.lifetime_min = 0.35f;
  disc.lifetime_max = 0.8f;
  ParticleSystem::Def box = disc;  // the box wins over the disc
  box.emit_box = {4, 0.2f};
  box.direction = -30;
  box.spread = 40;
  ParticleSystem::Def still;  // a flash or a ring: no speed, at the centre, lives a fixed time
  still.speed_min = still.speed_max = 0;
  still.lifetime_min = still.lifetime_max = 0.32f;
  ParticleSystem::Def local = box;  // moves with its object: no turn of its own
  local.world_space = false;
  ParticleSystem::Def short_lived = disc;  // some lifetimes below the shortest kept
  short_lived.lifetime_min = -0.5f;
  short_lived.lifetime_max = 0.01f;
  ParticleSystem::Def far_round = disc;  // cones many turns out, both ways
  far_round.direction = -1000;
  far_round.spread = 5000;
  ParticleSystem::Def flat_box = disc;  // a box with no height is no box: the disc is used
  flat_box.emit_box = {3, 0};
  const Case cases[] = {
      {"disc, a blast's embers", disc, 26, Random::kMostAhead},
      {"disc, one", disc, 1},
      {"box, one", box, 1, 3},
      {"disc, a lane short of four", disc, 7, 20},
      {"disc, past one batch of 64", disc, 130, 400},
      {"box", box, 65},
      {"at the centre", still, 5},
      {"at the centre, one: a blast's flash or ring", still, 1},
      {"local box", local, 9},
      {"lifetimes below the shortest", short_lived, 40},
      {"cones many turns out", far_round, 64},
      {"a box with no height", flat_box, 11},
  };
  for (const Case& c : cases) {
    World world;
    Object& o = world.create_object("effect");
    o.set_world_position({1.25f, -3.5f});
    o.set_world_rotation(-37.5f);
    auto& sparks = o.add<ParticleSystem>();
    sparks.def = c.def;
    sparks.def.play_on_start = false;
    sparks.def.max_particles = 1000;
    world.step();
    sparks.emit(2);  // not the first in the system
    Random& cosmetic = world.cosmetic_random();
    while (cosmetic.ahead() > 0) cosmetic.next_u64();
    // A turn of its own first, in which the two just started count as the burst they were.
    cosmetic.draw_ahead(0, world.frame() + 1);
    cosmetic.draw_ahead(c.ahead, world.frame() + 2);
    ASSERT_EQ(cosmetic.ahead(), c.ahead) << c.name;
    Random random = cosmetic;
    const Vec2 origin = c.def.world_space ? o.world_position() : Vec2{};
    const float turn = c.def.world_space ? o.world_rotation() : 0.0f;
    sparks.emit(c.count);
    ASSERT_EQ(static_cast<int>(sparks.particles().size()), 2 + c.count) << c.name;
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (int i = 0; i < c.count; ++i) {
      const ParticleSystem::Particle want = one_at_a_time(c.def, origin, turn, random);
      const ParticleSystem::Particle& got = sparks.particles()[2 + i];
      EXPECT_EQ(bits(got.position.x), bits(want.position.x)) << c.name << ", particle " << i;
      EXPECT_EQ(bits(got.position.y), bits(want.position.y)) << c.name << ", particle " << i;
      EXPECT_EQ(bits(got.velocity.x), bits(want.velocity.x)) << c.name << ", particle " << i;
      EXPECT_EQ(bits(got.velocity.y), bits(want.velocity.y)) << c.name << ", particle " << i;
      EXPECT_EQ(bits(got.lifetime), bits(want.lifetime)) << c.name << ", particle " << i;
      EXPECT_EQ(got.age, 0.0f) << c.name << ", particle " << i;
    }
    EXPECT_EQ(world.cosmetic_random().next_u64(), random.next_u64())
        << c.name << ": the source goes on after the same draws";
  }
}

}  // namespace
}  // namespace engine
