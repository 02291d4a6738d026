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

}  // namespace
}  // namespace engine
