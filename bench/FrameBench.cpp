// Cost of one frame of the play scene: the world's frame alone, the frame plus software
// rendering at 540×960, and, as the floor to compare against, only drawing the same sprites.
// The frame-alone benchmarks also report the spread of single frames (median, 99th percentile
// and slowest, in µs, leaving out frames with a scene load), once with the stores in memory and
// once with the SQLite files the game writes to, so "the slowest frame is at most 3× the
// median" can be read off. The head turns one way all along, so its trail is live: rewritten
// every frame, a circle paid every two seconds, and the last circles' trails fading behind it. For
// the whole headless game against the floor program, see compare_floor.sh beside this file.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/HeadlessBackend.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/CreateLine.h"
#include "gameplay/IceWall.h"
#include "gameplay/SphereScr.h"
#include "platform/LocalGameServices.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "services/GameServiceSettings.h"
#include "state/Economic.h"

namespace {

// Every 4 s, inside a frame (so the frame's timing includes it), the head takes a bomb
// at the strongest level: a chain of eleven explosions and their payments.
class BombEvery : public engine::Behaviour {
 public:
  void on_frame() override {
    if (++frames_ % kFrames != 0)
      return;
    engine::Object& bomb =
        world().instantiate(po::scenes::enemy_templates()[1], world().find("BlockMain"));
    bomb.set_world_position({0, 4});
    sphere->Detect(bomb);
  }
  static constexpr int kFrames = 4 * 60;
  po::SphereScr* sphere = nullptr;

 private:
  int frames_ = 0;
};

// The play scene, running, with its head already turning and every power-up's looks at work.
// The star is kept on, its glow dense, so hazards break on the head instead of ending the run;
// an ice wall holds what falls onto it; a bomb every 4 s blows up the oldest eleven, which keeps
// the pile on the wall to what a snowflake's few seconds gather. The play area stays as busy
// as in a long run. Without a store given, it keeps its own in memory; without a game service,
// nothing is posted.
struct PlayScene {
  po::MemoryPreferenceStore memory_prefs;
  po::MemoryDebugLog log;
  engine::Audio audio{engine::Audio::Def{.open_device = false, .asset_root = PO_ASSET_DIR}};
  engine::Physics physics;
  engine::UiSystem ui;
  engine::World world;

  explicit PlayScene(po::PreferenceStore* prefs = nullptr,
                     po::GameServices* game_services = nullptr) {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide<po::PreferenceStore>(prefs ? *prefs : memory_prefs);
    if (game_services)
      world.services().provide<po::GameServices>(*game_services);
    world.services().provide<po::DebugLog>(log);
    world.services().provide(audio);
    world.services().provide(physics);
    po::scenes::register_scenes(world);
    world.load_scene(po::scenes::kStartScene);
    world.step();
    (prefs ? *prefs : memory_prefs).set_int("bomblvl", po::Economic::maxLevel);
    world.load_scene(po::scenes::kPlayScene);
    world.step();
    auto* sphere = world.find_first<po::SphereScr>();
    sphere->StarActive(true);
    sphere->tikva->children().front()->set_active(true);  // the star glow, dense
    engine::Object& wall = world.instantiate(sphere->icewall);
    wall.get<po::IceWall>()->blMain = sphere->blMain;
    world.create_object("BombEvery").add<BombEvery>().sphere = sphere;
    world.input().begin_frame();
    world.input().press_key(engine::Key::Left);
    world.step();
    world.input().begin_frame();
    world.input().release_key(engine::Key::Left);
    // Long enough for the falling objects to fill the screen.
    for (int i = 0; i < 600; ++i) world.step();
    const auto* trail = world.find_first<po::CreateLine>();
    if (!trail || !trail->live_line()) {
      std::fprintf(stderr, "the play scene has no live trail to measure\n");
      std::abort();
    }
  }

  // The trail's lines now: the live one and those still fading.
  int trail_lines() const {
    int n = 0;
    for (const auto& o : world.objects()) n += o->name() == "line" && !o->pending_destroy();
    return n;
  }
};

// Steps the scene once per iteration, timing each frame on its own, and reports the spread.
void run_timed_frames(benchmark::State& state, PlayScene& scene) {
  std::vector<double> micros;
  for (auto _ : state) {
    const std::uint64_t loads = scene.world.scene_loads();
    const auto start = std::chrono::steady_clock::now();
    scene.world.input().begin_frame();
    scene.world.step();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (scene.world.scene_loads() == loads)
      micros.push_back(took.count());
  }
  if (micros.empty())
    return;
  std::sort(micros.begin(), micros.end());
  auto at = [&micros](double fraction) {
    return micros[static_cast<std::size_t>(fraction * static_cast<double>(micros.size() - 1))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["max_per_median"] = micros.back() / at(0.5);
  state.counters["trail_lines"] = scene.trail_lines();
}

void BM_FrameWithoutRendering(benchmark::State& state) {
  PlayScene scene;
  run_timed_frames(state, scene);
}
BENCHMARK(BM_FrameWithoutRendering);

// A fresh folder for the store files, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "po-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// As the game runs: the preference store and the game service in SQLite files, so the survival
// timer's store writes and leaderboard posts land in the frames that make them.
void BM_FrameWithFileStores(benchmark::State& state) {
  TempFolder folder;
  po::MemoryDebugLog log;
  const auto utc_now = [] { return std::chrono::system_clock::time_point{}; };
  po::SqlitePreferenceStore prefs(folder.path / "prefs.sqlite3", log, utc_now);
  po::LocalGameServices game_services(
      po::LocalGameServicesDef{.path = folder.path / "services.sqlite3",
                               .catalogue = po::game_services_catalogue(),
                               .player_name = "Player"},
      log, utc_now);
  PlayScene scene(&prefs, &game_services);
  run_timed_frames(state, scene);
}
BENCHMARK(BM_FrameWithFileStores);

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
