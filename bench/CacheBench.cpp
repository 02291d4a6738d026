// What a prune of the picture cache costs on its thread: a folder of 400 entries (about what
// several versions of the art leave), all kept, or all of another rasteriser and removed.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/RasterCache.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 400;

fs::path filled_folder() {
  const fs::path dir = fs::temp_directory_path() / ("po_cache_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  engine::RasterCache cache(dir);
  for (int i = 0; i < kEntries; ++i) cache.store(0x1000 + i, 64, 0, *s);
  SDL_FreeSurface(s);
  return dir;
}

void BM_PruneKeepingEverything(benchmark::State& state) {
  const fs::path dir = filled_folder();
  engine::RasterCache cache(dir);
  for (auto _ : state) benchmark::DoNotOptimize(cache.prune({}));
  fs::remove_all(dir);
}
BENCHMARK(BM_PruneKeepingEverything)->Unit(benchmark::kMicrosecond);

void BM_PruneRemovingEverything(benchmark::State& state) {
  engine::RasterCache::PruneRules rules;
  rules.max_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = filled_folder();
    engine::RasterCache cache(dir);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cache.prune(rules));
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PruneRemovingEverything)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
