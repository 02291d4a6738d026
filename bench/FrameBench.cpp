// Cost of one frame of the play scene: the world's frame alone, the frame plus software
// rendering at 540×960, and, as the floor to compare against, only drawing the same sprites.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/HeadlessBackend.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/SphereScr.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "scenes/Scenes.h"

namespace {

// The play scene, running, with its head already turning. The star is kept on, so hazards
// break on the head instead of ending the run: the play area stays as busy as in a long run.
struct PlayScene {
  po::MemoryPreferenceStore prefs;
  po::MemoryDebugLog log;
  engine::Audio audio{engine::Audio::Def{.open_device = false, .asset_root = PO_ASSET_DIR}};
  engine::Physics physics;
  engine::UiSystem ui;
  engine::World world;

  PlayScene() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide<po::PreferenceStore>(prefs);
    world.services().provide<po::DebugLog>(log);
    world.services().provide(audio);
    world.services().provide(physics);
    po::scenes::register_scenes(world);
    world.load_scene(po::scenes::kStartScene);
    world.step();
    world.load_scene(po::scenes::kPlayScene);
    world.step();
    world.find_first<po::SphereScr>()->StarActive(true);
    world.input().begin_frame();
    world.input().press_key(engine::Key::Left);
    world.step();
    world.input().begin_frame();
    world.input().release_key(engine::Key::Left);
    // Long enough for the falling objects to fill the screen.
    for (int i = 0; i < 600; ++i) world.step();
  }
};

void BM_FrameWithoutRendering(benchmark::State& state) {
  PlayScene scene;
  for (auto _ : state) {
    scene.world.input().begin_frame();
    scene.world.step();
  }
}
BENCHMARK(BM_FrameWithoutRendering);

void BM_FrameWithSoftwareRendering(benchmark::State& state) {
  PlayScene scene;
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  engine::Assets assets(backend->renderer(), PO_ASSET_DIR);
  engine::Renderer renderer(backend->renderer(), assets);
  renderer.render(scene.world);  // rasterise every sprite once, as the first frame does
  for (auto _ : state) {
    scene.world.input().begin_frame();
    scene.world.step();
    renderer.render(scene.world);
  }
}
BENCHMARK(BM_FrameWithSoftwareRendering);

// The floor: the same textures (world sprites and UI images) copied to the same places, with
// nothing else around them.
void BM_DrawTheSameSpritesOnly(benchmark::State& state) {
  PlayScene scene;
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  engine::Assets assets(backend->renderer(), PO_ASSET_DIR);
  engine::Renderer renderer(backend->renderer(), assets);
  renderer.render(scene.world);
  struct Copy {
    SDL_Texture* texture;
    SDL_FRect rect;
    double angle;
  };
  std::vector<Copy> copies;
  for (auto* s : scene.world.find_all<engine::SpriteRenderer>()) {
    const engine::Vec2 p = s->object().world_position();
    const float w = s->size.x * 96, h = s->size.y * 96;
    auto t = assets.sprite(s->sprite, w, h);
    copies.push_back({t.texture,
                      {270 + p.x * 96 - w / 2, 480 - p.y * 96 - h / 2, w, h},
                      -s->object().world_rotation()});
  }
  for (auto* image : scene.world.find_all<engine::UiImage>()) {
    const engine::UiRect& r = image->rect;
    auto t = assets.sprite(image->sprite, r.width, r.height);
    copies.push_back({t.texture, {r.left(), r.top(), r.width, r.height}, 0});
  }
  SDL_Renderer* r = backend->renderer();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& c : copies) {
      if (c.angle == 0) {
        SDL_RenderCopyF(r, c.texture, nullptr, &c.rect);
      } else {
        SDL_RenderCopyExF(r, c.texture, nullptr, &c.rect, c.angle, nullptr, SDL_FLIP_NONE);
      }
    }
  }
}
BENCHMARK(BM_DrawTheSameSpritesOnly);

}  // namespace

BENCHMARK_MAIN();
