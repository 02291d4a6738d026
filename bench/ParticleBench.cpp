// Cost of drawing the wallet's spending burst: 4000 coin particles (the most the shop spends at
// once) on the software renderer at 540×960, alive at every age from just born to nearly gone.
// The world is not stepped while timing, so every iteration draws the same particles. And the
// cost of starting a bomb chain's particles: what the frame after the chain does for its blasts.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/HeadlessBackend.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/WalletKit.h"

namespace {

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
  // The wallet's own spending burst, from the coin bar's corner, with its maximum set to the
  // amount as the wallet sets it.
  engine::Object& burst = po::scenes::coin_spend_template({64, 36, 40, 40})(world);
  burst.children().front()->get<engine::ParticleSystem>()->def.max_particles = count;
  // A quarter of a second in: the coins have spread over the screen, none has died yet.
  for (int i = 0; i < 15; ++i) world.step();
  engine::Assets assets(backend->renderer(), PO_ASSET_DIR);
  engine::Renderer renderer(backend->renderer(), assets);
  renderer.render(world);  // rasterises the coin once, as the first frame of the burst does
  for (auto _ : state) renderer.render(world);
  state.counters["particles"] = count;
}
BENCHMARK(BM_DrawCoinBurst)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond);

// Seven blasts, as many as the frame benchmark's bomb chains make: every part's whole burst
// started again each iteration (the flash, the embers, the shock ring, the smoke: 34 particles a
// blast), each from where its blast stands. With the argument 1 the cosmetic numbers they draw
// were worked out ahead, as the frames before a chain do in a game (made between iterations,
// outside the time); with 0 they are made as the particles start, as after a scene load.
void BM_StartBlastParticles(benchmark::State& state) {
  const bool ahead = state.range(0) != 0;
  engine::World world;
  const engine::Template blast = po::scenes::explosion_template();
  for (int i = 0; i < 7; ++i) blast(world).set_world_position({-1.5f + 0.5f * i, 1.0f + 0.3f * i});
  world.step();  // started: each part has played once
  const std::vector<engine::ParticleSystem*> parts = world.find_all<engine::ParticleSystem>();
  int particles = 0;
  for (const auto* part : parts) particles += part->def.burst;
  engine::Random& cosmetic = world.cosmetic_random();
  std::int64_t turn = 0;
  for (auto _ : state) {
    if (ahead) {
      state.PauseTiming();
      cosmetic.draw_ahead(engine::Random::kMostAhead, ++turn);
      state.ResumeTiming();
    }
    for (auto* part : parts) {
      part->clear();
      part->emit(part->def.burst);
    }
    benchmark::DoNotOptimize(parts.front()->particles().data());
  }
  state.counters["particles"] = particles;
  state.SetItemsProcessed(state.iterations() * particles);
}
BENCHMARK(BM_StartBlastParticles)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
