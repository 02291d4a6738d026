// What drawing one frame of the play scene costs on the software renderer, at 540×960 into a
// surface in the pixel format of an X11 window at 24-bit depth (XRGB8888, the window the game's
// software fallback draws into). The moment drawn is a busy one: the live trail most of the
// way round, the trail of the last circle fading behind it, the star's glow on the head and the
// bursts of a coin and a star just taken. The world is not stepped while timing, so every
// iteration draws the same picture.
//
// Each is measured with the lines drawn in memory (the default for a software renderer) and,
// for comparison, through SDL_RenderGeometry:
//   BM_DrawPlayFrame   the whole frame
//   BM_DrawTrails      only the frame's trail lines, on the cleared screen
// For the whole game in a window against the floor program, see draw_floor.sh beside this file.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/CreateLine.h"
#include "gameplay/SphereScr.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/Scenes.h"

namespace {

// The play scene at the moment described above.
struct BusyMoment {
  po::MemoryPreferenceStore prefs;
  po::MemoryDebugLog log;
  engine::Audio audio{engine::Audio::Def{.open_device = false, .asset_root = PO_ASSET_DIR}};
  engine::Physics physics;
  engine::UiSystem ui;
  engine::World world;

  BusyMoment() {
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
    auto* sphere = world.find_first<po::SphereScr>();
    // The star keeps the head alive through what falls, and shows its glow.
    sphere->StarActive(true);
    sphere->tikva->children().front()->set_active(true);
    world.input().begin_frame();
    world.input().press_key(engine::Key::Left);
    world.step();
    world.input().begin_frame();
    world.input().release_key(engine::Key::Left);
    // A circle takes two seconds: 4.5 s in, the first two have been paid, the second fades
    // and the live trail is three quarters of the way round.
    for (int i = 0; i < 270; ++i) world.step();
    const engine::Vec2 head = sphere->tikva->world_position();
    for (const engine::Template& burst :
         {po::scenes::coin_burst_template(), po::scenes::star_burst_template()}) {
      world.instantiate(burst).set_world_position(head);
    }
    // A sixth of a second: the bursts have spread, none of their particles has gone yet.
    for (int i = 0; i < 10; ++i) world.step();
    if (trail_lines() < 2) {
      std::fprintf(stderr, "the moment has %d trail lines, not a live and a fading one\n",
                   trail_lines());
      std::abort();
    }
  }

  engine::LineRenderer* live_line() {
    return world.find_first<po::CreateLine>()->live_line()->get<engine::LineRenderer>();
  }

  int trail_lines() {
    int n = 0;
    for (auto* line : world.find_all<engine::LineRenderer>()) n += line->points.size() >= 2;
    return n;
  }
};

// A software renderer over a surface like the window's.
struct WindowLikeTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  ~WindowLikeTarget() {
    if (renderer)
      SDL_DestroyRenderer(renderer);
    if (surface)
      SDL_FreeSurface(surface);
  }
};

// As in play, the live trail changes in every frame (it grows, and its colours slide along it)
// while a fading one stays the same between its steps: here its end colour flickers by one step.
void draw(benchmark::State& state, engine::World& world, engine::LineRenderer* live) {
  WindowLikeTarget target;
  if (!target.renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  engine::Assets assets(target.renderer, PO_ASSET_DIR);
  engine::Renderer renderer(target.renderer, assets);
  renderer.set_lines_in_memory(state.range(0) == 1);
  renderer.render(world);  // rasterises every sprite once, as the first frame does
  bool flicker = false;
  for (auto _ : state) {
    if (live) {
      live->end_color.a = static_cast<std::uint8_t>(flicker ? 254 : 255);
      flicker = !flicker;
    }
    renderer.render(world);
  }
  state.SetLabel(state.range(0) == 1 ? "lines in memory" : "lines through SDL_RenderGeometry");
}

void BM_DrawPlayFrame(benchmark::State& state) {
  BusyMoment moment;
  draw(state, moment.world, moment.live_line());
}
BENCHMARK(BM_DrawPlayFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The moment's trail lines alone: copies of them in a world with nothing else but the camera.
void BM_DrawTrails(benchmark::State& state) {
  BusyMoment moment;
  engine::World lines;
  const engine::Camera& seen_by = *engine::Camera::main(moment.world);
  engine::Object& eye = lines.create_object("Main Camera");
  eye.set_local_position(seen_by.object().world_position());
  auto& camera = eye.add<engine::Camera>();
  camera.half_height = seen_by.half_height;
  camera.background = seen_by.background;
  engine::LineRenderer* live = nullptr;
  for (auto* line : moment.world.find_all<engine::LineRenderer>()) {
    auto& copy = lines.create_object("line").add<engine::LineRenderer>();
    if (line == moment.live_line())
      live = &copy;
    copy.points = line->points;
    copy.width = line->width;
    copy.end_width = line->end_width;
    copy.start_color = line->start_color;
    copy.end_color = line->end_color;
    copy.texture = line->texture;
  }
  draw(state, lines, live);
  state.counters["lines"] = moment.trail_lines();
}
BENCHMARK(BM_DrawTrails)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
