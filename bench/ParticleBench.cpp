// Cost of drawing the wallet's spending burst: 4000 coin particles (the most the shop spends at
// once) on the software renderer at 540×960, alive at every age from just born to nearly gone.
// The world is not stepped while timing, so every iteration draws the same particles.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/HeadlessBackend.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/World.h"

namespace {

// The shop's burst as the wallet makes it, without the rest of the scene.
void coin_burst(engine::ParticleSystem& coins, int count) {
  engine::ParticleSystem::Def& d = coins.def;
  d.burst = count;
  d.rate = 0;
  d.looping = false;
  d.duration = 0.05f;
  d.lifetime_min = 0.6f;
  d.lifetime_max = 1.2f;
  d.speed_min = 2.0f;
  d.speed_max = 6.5f;
  d.direction = -60;
  d.spread = 140;
  d.gravity = {0, -5};
  d.emit_radius = 0.12f;
  d.start_size = 0.26f;
  d.end_size = 0.14f;
  d.end_color = {255, 255, 255, 0};
  d.sprite = "sprites/pickups/coin.svg";
  d.max_particles = count;
}

void BM_DrawCoinBurst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::World world;
  world.create_object("Main Camera").add<engine::Camera>();
  engine::Object& corner = world.create_object("burst");
  corner.set_world_position({-2, 3});
  coin_burst(corner.add<engine::ParticleSystem>(), count);
  // A quarter of a second in: the coins have spread over the screen, none has died yet.
  for (int i = 0; i < 15; ++i) world.step();
  engine::Assets assets(backend->renderer(), PO_ASSET_DIR);
  engine::Renderer renderer(backend->renderer(), assets);
  renderer.render(world);  // rasterises the coin once, as the first frame of the burst does
  for (auto _ : state) renderer.render(world);
  state.counters["particles"] = count;
}
BENCHMARK(BM_DrawCoinBurst)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
