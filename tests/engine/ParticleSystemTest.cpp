#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace engine
