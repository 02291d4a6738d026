// Cost of one frame of the play scene: the world's frame alone, the frame plus software
// rendering at 540×960, and, as the floor to compare against, only drawing the same sprites.
// The frame-alone benchmarks also report the spread of single frames (median, 99th percentile
// and slowest, in µs, leaving out frames with a scene load), once with the stores in memory and
// once with the SQLite files the game writes to, so "the slowest frame is at most 3× the
// median" can be read off. The head turns one way all along, so its trail is live: rewritten
// every frame, a circle paid every two seconds, and the last circles' trails fading behind it. For
// the whole headless game against the floor program, see compare_floor.sh beside this file.
// `bench_frame --slowest` replays the busy run to find what single frames truly cost (below).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
#include "platform/ObservedPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "services/GameServiceSettings.h"
#include "state/Economic.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace {

// Under callgrind, `PO_CALLGRIND_KIND` counts the instructions of one kind of frame alone (see
// count_one_kind); without valgrind's header this does nothing.
void toggle_collection() {
#if __has_include(<valgrind/callgrind.h>)
  CALLGRIND_TOGGLE_COLLECT;
#endif
}

// Every 4 s, inside a frame (so the frame's timing includes it), the head takes a bomb
// at the strongest level: a chain of explosions (one for each of the oldest falling objects, up
// to eleven) and their payments; the next frame starts the blasts' particles. 4 s is a whole
// number of the spawner's 0.8 s steps, so every bomb here lands in a frame that also drops a
// new hazard, whose outline is built in the frame after: harder than a game, where a pickup is
// taken whenever the head meets it and one bomb in 48 lands on a spawn. Kept, as the worst case.
class BombEvery : public engine::Behaviour {
 public:
  void on_frame() override {
    if (++frames_ % kFrames != 0)
      return;
    engine::Object& bomb = world().instantiate(bomb_, world().find("BlockMain"));
    bomb.set_world_position({0, 4});
    sphere->Detect(bomb);
  }
  static constexpr int kFrames = 4 * 60;
  int frames() const { return frames_; }
  po::SphereScr* sphere = nullptr;

 private:
  int frames_ = 0;
  // Taken once, as the spawner holds its templates: the list of them all is made anew on each
  // call, which is the benchmark's own cost, not the game's.
  engine::Template bomb_ = po::scenes::enemy_templates()[1];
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
// With `prefs`, each frame ends as the game's does: what waited for the store's writer runs.
void run_timed_frames(benchmark::State& state, PlayScene& scene,
                      po::SqlitePreferenceStore* prefs = nullptr) {
  std::vector<double> micros;
  for (auto _ : state) {
    const std::uint64_t loads = scene.world.scene_loads();
    const auto start = std::chrono::steady_clock::now();
    scene.world.input().begin_frame();
    scene.world.step();
    if (prefs)
      prefs->deliver_written();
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

// The game's two SQLite files in a folder of their own, as a launch opens them: the preference
// store writes in the background, and the game reaches it through the store that reports its
// writes (here to nobody, as in a window without an event log).
struct FileStores {
  static std::chrono::system_clock::time_point epoch() { return {}; }
  TempFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore prefs{folder.path / "prefs.sqlite3", log, epoch,
                                  po::SqlitePreferenceStore::Writing::kInTheBackground};
  po::ObservedPreferenceStore observed{prefs, [](std::string_view, const nlohmann::json&) {}};
  po::LocalGameServices services{
      po::LocalGameServicesDef{.path = folder.path / "services.sqlite3",
                               .catalogue = po::game_services_catalogue(),
                               .player_name = "Player"},
      log, epoch};
};

// As the game runs: the preference store and the game service in SQLite files, so the survival
// timer's store writes and leaderboard posts land in the frames that make them.
void BM_FrameWithFileStores(benchmark::State& state) {
  FileStores files;
  po::LocalGameServices& game_services = files.services;
  PlayScene scene(&files.observed, &game_services);
  // As in the game, the service's answers come in each frame.
  po::GameServiceAnswers answers(game_services);
  scene.world.add_system(answers);
  run_timed_frames(state, scene, &files.prefs);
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

// The true slowest frame, without the machine's noise ------------------------------------
//
// `bench_frame --slowest [frames] [repetitions]`: the busy run with the file stores is
// deterministic, so the same sequence of frames is replayed several times, each from a fresh
// scene and fresh files, and every frame keeps the least time it took over the repetitions.
// Preemption and other programs only ever add time, so that minimum is what the frame itself
// costs. Prints the median, 99th and 99.9th percentiles and the slowest of those minima, and
// what the slowest frames did.

// Time spent inside a call, added to `total`.
struct Timed {
  explicit Timed(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
  ~Timed() {
    total_ += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_)
                  .count();
  }
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  double& total_;
  std::chrono::steady_clock::time_point start_;
};

// Counts the store writes the game makes, and the time they take, passing everything on.
class CountingPreferenceStore final : public po::PreferenceStore {
 public:
  explicit CountingPreferenceStore(po::PreferenceStore& store) : store_(store) {}
  bool has_key(std::string_view key) const override { return store_.has_key(key); }
  int get_int(std::string_view key) const override { return store_.get_int(key); }
  float get_float(std::string_view key) const override { return store_.get_float(key); }
  std::string get_string(std::string_view key) const override { return store_.get_string(key); }
  void when_written(std::function<void()> action) override {
    store_.when_written(std::move(action));
  }
  void set_int(std::string_view key, int value) override {
    ++writes;
    const Timed timed(micros);
    store_.set_int(key, value);
  }
  void set_float(std::string_view key, float value) override {
    ++writes;
    const Timed timed(micros);
    store_.set_float(key, value);
  }
  void set_string(std::string_view key, std::string_view value) override {
    ++writes;
    const Timed timed(micros);
    store_.set_string(key, value);
  }
  int writes = 0;
  double micros = 0;

 protected:
  void begin_batch() override { batch_.emplace(store_); }
  bool end_batch(bool keep) override {
    const bool stored = keep && batch_->commit();
    batch_.reset();
    return stored;
  }

 private:
  po::PreferenceStore& store_;
  std::optional<Batch> batch_;
};

// Counts the reports to the game service, passing everything on.
class CountingGameServices final : public po::GameServices {
 public:
  explicit CountingGameServices(po::GameServices& services) : services_(services) {}
  void initialise(const ClientConfiguration& c) override { services_.initialise(c); }
  void set_debug_log(bool on) override { services_.set_debug_log(on); }
  void activate() override { services_.activate(); }
  bool is_activated() const override { return services_.is_activated(); }
  void authenticate(std::function<void(bool)> done) override {
    services_.authenticate(std::move(done));
  }
  bool is_authenticated() const override { return services_.is_authenticated(); }
  void report_score(std::int64_t score, std::string_view board, Result done) override {
    ++scores;
    const Timed timed(micros);
    services_.report_score(score, board, std::move(done));
  }
  void report_progress(std::string_view id, double progress, Result done) override {
    ++achievements;
    const Timed timed(micros);
    services_.report_progress(id, progress, std::move(done));
  }
  void increment(std::string_view id, int steps, Result done) override {
    ++achievements;
    const Timed timed(micros);
    services_.increment(id, steps, std::move(done));
  }
  void show_leaderboard_ui(engine::World& world) override { services_.show_leaderboard_ui(world); }
  void show_achievements_ui(engine::World& world) override {
    services_.show_achievements_ui(world);
  }
  int scores = 0;
  int achievements = 0;
  double micros = 0;

 private:
  po::GameServices& services_;
};

// What one frame did, the same in every repetition of the run.
struct FrameKind {
  int created = 0;
  int destroyed = 0;
  int writes = 0;
  int scores = 0;
  int achievements = 0;
  double micros = 0;
  bool bomb = false;
  bool after_bomb = false;    // the frame after a bomb chain, which starts the blasts' particles
  std::string first_created;  // the name of its first new object, if any
  friend bool operator==(const FrameKind&, const FrameKind&) = default;

  std::string label() const {
    std::string s;
    auto add = [&s](const std::string& part) { s += (s.empty() ? "" : " + ") + part; };
    if (bomb)
      add("bomb chain");
    if (after_bomb)
      add("after a bomb chain");
    if (scores)
      add("leaderboard post");
    if (achievements)
      add("achievement");
    if (writes)
      add(std::to_string(writes) + " store write" + (writes > 1 ? "s" : ""));
    if (created)
      add("created " + std::to_string(created) + " (" + first_created + ")");
    if (destroyed)
      add("destroyed " + std::to_string(destroyed));
    return s.empty() ? "plain" : s;
  }
};

struct SlowestRun {
  std::vector<double> micros;
  // Of those, inside store writes and inside game-service reports.
  std::vector<double> store_micros;
  std::vector<double> service_micros;
  std::vector<FrameKind> kinds;
};

// With `cpu` set, the frames run on that CPU alone; the stores' threads (made before) may run on
// any other, as they would in the game.
// With `collect`, callgrind counts only the frames it marks.
SlowestRun replay_once(int frames, std::optional<int> cpu,
                       const std::vector<bool>* collect = nullptr) {
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &all);
  if (cpu)
    sched_setaffinity(0, sizeof all, &all);
  FileStores files;
  if (cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(*cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  po::LocalGameServices& file_services = files.services;
  CountingPreferenceStore prefs(files.observed);
  CountingGameServices services(file_services);
  PlayScene scene(&prefs, &services);
  po::GameServiceAnswers answers(file_services);
  scene.world.add_system(answers);
  const auto* bombs = scene.world.find_first<BombEvery>();
  SlowestRun run;
  run.micros.reserve(frames);
  run.store_micros.reserve(frames);
  run.service_micros.reserve(frames);
  run.kinds.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    engine::World& world = scene.world;
    engine::ObjectId newest = 0;
    for (const auto& o : world.objects()) newest = std::max(newest, o->id());
    const std::size_t before = world.objects().size();
    const int writes = prefs.writes, scores = services.scores, achievements = services.achievements;
    const double store_before = prefs.micros, service_before = services.micros;
    const std::uint64_t loads = world.scene_loads();
    const bool counted = collect && (*collect)[static_cast<std::size_t>(i)];
    if (counted)
      toggle_collection();
    const auto start = std::chrono::steady_clock::now();
    world.input().begin_frame();
    world.step();
    files.prefs.deliver_written();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    if (counted)
      toggle_collection();
    if (world.scene_loads() != loads) {
      std::fprintf(stderr, "the busy run loaded a scene at frame %d\n", i);
      std::abort();
    }
    FrameKind kind;
    for (const auto& o : world.objects()) {
      if (o->id() > newest) {
        if (kind.created++ == 0)
          kind.first_created = o->name();
      }
    }
    kind.destroyed =
        static_cast<int>(before) + kind.created - static_cast<int>(world.objects().size());
    kind.writes = prefs.writes - writes;
    kind.scores = services.scores - scores;
    kind.achievements = services.achievements - achievements;
    kind.bomb = (bombs->frames() % BombEvery::kFrames) == 0;
    kind.after_bomb =
        bombs->frames() > BombEvery::kFrames && bombs->frames() % BombEvery::kFrames == 1;
    run.micros.push_back(took.count());
    run.store_micros.push_back(prefs.micros - store_before);
    run.service_micros.push_back(services.micros - service_before);
    run.kinds.push_back(std::move(kind));
  }
  return run;
}

// The kind a frame is counted under in the table.
const char* kind_of(const FrameKind& k) {
  return k.bomb                     ? "bomb chain"
         : k.after_bomb             ? "after a bomb chain"
         : k.scores                 ? "best: store write + leaderboard post"
         : k.achievements           ? "achievement"
         : k.writes                 ? "store write"
         : k.created && k.destroyed ? "create + destroy"
         : k.created                ? "create"
         : k.destroyed              ? "destroy"
                                    : "plain";
}

// `PO_CALLGRIND_KIND=KIND valgrind --tool=callgrind --collect-atstart=no bench_frame --slowest
// FRAMES 1`: one more replay in which callgrind counts the frames of that kind (a name of the
// table's first column) and nothing else, so its total over the count printed is what one
// such frame runs, exactly and the same every time. `PO_CALLGRIND_FRAME=N` does the same for
// frame N alone (a frame of the slowest list).
void count_one_kind(int frames, std::optional<int> cpu, const SlowestRun& first,
                    const char* wanted) {
  std::vector<bool> collect(static_cast<std::size_t>(frames));
  int n = 0;
  for (int i = 0; i < frames; ++i) {
    collect[static_cast<std::size_t>(i)] = std::strcmp(kind_of(first.kinds[i]), wanted) == 0;
    n += collect[static_cast<std::size_t>(i)];
  }
  replay_once(frames, cpu, &collect);
  std::printf("callgrind counted %d frames of the kind \"%s\"\n", n, wanted);
}

int report_slowest_frames(int frames, int repetitions) {
  // One CPU for the frames of the whole run: no migration between cores, the same caches every
  // repetition.
  std::optional<int> cpu;
  if (std::getenv("PO_PIN"))
    cpu = std::max(sched_getcpu(), 0);
  std::printf("%d frames, %d repetitions, %s\n", frames, repetitions,
              cpu ? "frames pinned to one CPU" : "not pinned");
  SlowestRun least = replay_once(frames, cpu);
  for (int r = 1; r < repetitions; ++r) {
    const SlowestRun run = replay_once(frames, cpu);
    if (run.kinds != least.kinds) {
      std::fprintf(stderr, "repetition %d ran differently from the first\n", r);
      return 1;
    }
    for (int i = 0; i < frames; ++i) {
      if (run.micros[i] < least.micros[i]) {
        least.micros[i] = run.micros[i];
        least.store_micros[i] = run.store_micros[i];
        least.service_micros[i] = run.service_micros[i];
      }
    }
  }
  if (const char* wanted = std::getenv("PO_CALLGRIND_KIND"))
    count_one_kind(frames, cpu, least, wanted);
  if (const char* frame = std::getenv("PO_CALLGRIND_FRAME")) {
    std::vector<bool> collect(static_cast<std::size_t>(frames));
    const int f = std::atoi(frame);
    if (f >= 0 && f < frames)
      collect[static_cast<std::size_t>(f)] = true;
    replay_once(frames, cpu, &collect);
    std::printf("callgrind counted frame %d alone\n", f);
  }
  std::vector<double> sorted = least.micros;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&sorted](double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
  };
  const double median = at(0.5);
  std::printf(
      "per-frame least time, us: median %.2f  p99 %.2f  p99.9 %.2f  max %.2f  (max/median %.2f)\n",
      median, at(0.99), at(0.999), sorted.back(), sorted.back() / median);

  // By kind of frame: how many, their median and slowest.
  std::map<std::string, std::vector<double>> by_kind;
  for (int i = 0; i < frames; ++i) {
    by_kind[kind_of(least.kinds[i])].push_back(least.micros[i]);
  }
  std::printf("\n%-40s %6s %10s %10s %12s\n", "kind of frame", "count", "median", "max",
              "max/median");
  for (auto& [kind, times] : by_kind) {
    std::sort(times.begin(), times.end());
    std::printf("%-40s %6zu %10.2f %10.2f %12.2f\n", kind.c_str(), times.size(),
                times[times.size() / 2], times.back(), times.back() / median);
  }
  std::vector<int> order(frames);
  for (int i = 0; i < frames; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&least](int a, int b) { return least.micros[a] > least.micros[b]; });
  std::printf("\nslowest frames (in store writes / in game-service reports, us):\n");
  for (int i = 0; i < std::min(frames, 15); ++i) {
    const int f = order[i];
    std::printf("  frame %5d  %8.2f us  %5.1fx  (%6.2f / %6.2f)  %s\n", f, least.micros[f],
                least.micros[f] / median, least.store_micros[f], least.service_micros[f],
                least.kinds[f].label().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--slowest") == 0) {
    const int frames = argc >= 3 ? std::atoi(argv[2]) : 60 * 60;
    const int repetitions = argc >= 4 ? std::atoi(argv[3]) : 7;
    return report_slowest_frames(std::max(frames, 1), std::max(repetitions, 1));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
