#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/DestroObj.h"
#include "scenes/EnemyTemplates.h"
#include "state/PhysicsLayer.h"
#include "tests/scenes/ColliderGeometry.h"

namespace po {
namespace {

// The play scene's numbers: lanes and spawn height, the band the head sweeps (its circle about
// the pivot, widened by its own radius) and the rate the spawner keeps.
constexpr float kLanes[] = {-1.54f, -0.77f, 0, 0.77f, 1.54f};
constexpr float kSpawnY = 6;
constexpr float kHeadRadius = 0.34f;
constexpr float kPivotY = -1.25f;
constexpr float kOrbitRadius = 1.43f;
constexpr float kBandTop = kPivotY + kOrbitRadius + kHeadRadius;     // 0.52
constexpr float kBandBottom = kPivotY - kOrbitRadius - kHeadRadius;  // -3.02
constexpr double kStep = 1.0 / 60.0;
// Long enough for the slowest kind to fall out of the view.
constexpr int kMaxFrames = 12 * 60;
// Drops per kind: eight per lane, so lane-dependent swaying and random rates average out.
constexpr int kSamples = 40;

// One threat while it is in the head's band: the root hazard, or a shot it fired.
struct Piece {
  int frames_in_band = 0;
  bool crossed_pivot_line = false;
  test::Extent swept;
  float path = 0;            // distance travelled while in the band
  float height_sum = 0;      // of its collider extent, over the frames in the band
  bool was_in_band = false;  // in the previous frame
  engine::Vec2 last_position;
};

struct Row {
  std::string name;
  double gravity = 0;        // mean gravity scale of the hazard itself
  double reach = 0;          // seconds from spawn until it first reaches the band
  double crossing = 0;       // seconds it spends in the band
  double width = 0;          // collider x extent it sweeps while in the band
  double shots = 0;          // shots per hazard that cross the orbit
  double shot_pressure = 0;  // the shots' part of the pressure
  double pressure = 0;       // see below
};

// How hard one hazard is to dodge, summed over the hazard and every shot of it that crosses the
// orbit: for each, the width of the strip of head positions it blocks (its swept extent widened
// by the head's radius and cut to where the head can be) times how fast it goes through the
// band, over the height it has to cover (the band's plus its own). For something that falls
// through, that is the blocked width over the crossing time; a shot that starts inside the band
// counts by its speed as if it had come from outside. Wider and faster threats both push it up.
double pressure_of(const Piece& p) {
  if (!p.crossed_pivot_line || p.frames_in_band < 2)
    return 0;
  const float head_min = -kOrbitRadius;
  const float head_max = kOrbitRadius;
  const float lo = std::max(p.swept.min_x - kHeadRadius, head_min);
  const float hi = std::min(p.swept.max_x + kHeadRadius, head_max);
  if (hi <= lo)
    return 0;
  const double speed = p.path / ((p.frames_in_band - 1) * kStep);
  const double height = (kBandTop - kBandBottom) + p.height_sum / p.frames_in_band;
  return (hi - lo) * speed / height;
}

void observe(const engine::Object& o, Piece& piece) {
  const auto* body = o.get<engine::RigidBody>();
  const bool armed = body && body->simulated && o.active();  // not a nocked arrow or aiming ball
  // Nothing that falls reaches further than this from its centre; beyond it, no need to look.
  constexpr float kReach = 1;
  const float y = o.world_position().y;
  const bool near = y < kBandTop + kReach && y > kBandBottom - kReach;
  const test::Extent e = armed && near ? test::world_extent(o) : test::Extent{};
  if (e.empty() || e.max_y < kBandBottom || e.min_y > kBandTop) {
    piece.was_in_band = false;
    return;
  }
  const engine::Vec2 at = o.world_position();
  if (piece.was_in_band)
    piece.path += (at - piece.last_position).length();
  piece.was_in_band = true;
  piece.last_position = at;
  ++piece.frames_in_band;
  piece.height_sum += e.max_y - e.min_y;
  piece.swept.add({e.min_x, e.min_y});
  piece.swept.add({e.max_x, e.max_y});
  if (e.min_y <= kPivotY && e.max_y >= kPivotY)
    piece.crossed_pivot_line = true;
}

void track_descendants(const engine::Object& o, std::map<engine::ObjectId, bool>& shots) {
  for (const engine::Object* c : o.children()) {
    shots.try_emplace(c->id(), false);
    track_descendants(*c, shots);
  }
}

// Drops `kSamples` copies of the hazard the way the spawner does (layer, container, lane, start
// velocity, DestroObj) and follows each copy and everything it fires until all have left.
Row measure(const engine::Template& hazard) {
  engine::Physics physics;
  engine::World world(engine::WorldDef{.step_seconds = kStep, .seed = 31});
  world.add_system(physics);
  world.services().provide(physics);
  // Falling things never meet each other in the game; here the copies of one lane overlap.
  physics.set_layers_collide(kFallingLayer, kFallingLayer, false);
  engine::Object& block_main = world.create_object("BlockMain");

  struct Drop {
    engine::ObjectHandle root;
    engine::ObjectId root_id;
    Piece piece;
    int first_frame_in_band = -1;
    std::map<engine::ObjectId, bool> shot_ids;  // descendants ever seen, by id
    std::map<engine::ObjectId, Piece> shots;
  };
  std::vector<Drop> drops(kSamples);
  Row row;
  for (int k = 0; k < kSamples; ++k) {
    engine::Object& o = world.instantiate(hazard);
    o.set_layer(kFallingLayer);
    o.set_parent(&block_main, /*keep_world=*/true);
    o.set_world_position({kLanes[k % 5], kSpawnY});
    o.add<DestroObj>();
    auto* body = o.get<engine::RigidBody>();
    body->set_velocity({0, -1});
    row.name = o.name();
    row.gravity += body->gravity_scale / kSamples;
    drops[static_cast<std::size_t>(k)].root = engine::ObjectHandle(o);
    drops[static_cast<std::size_t>(k)].root_id = o.id();
  }

  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    world.step();
    bool anything_left = false;
    for (Drop& d : drops) {
      if (const engine::Object* root = d.root.get()) {
        anything_left = true;
        const int before = d.piece.frames_in_band;
        observe(*root, d.piece);
        if (before == 0 && d.piece.frames_in_band == 1)
          d.first_frame_in_band = frame;
        track_descendants(*root, d.shot_ids);
      }
      // Shots stay this drop's wherever they were moved to.
      for (auto& [id, unused] : d.shot_ids) {
        (void)unused;
        const engine::Object* shot = world.get(id);
        if (!shot || shot->pending_destroy())
          continue;
        anything_left = true;
        observe(*shot, d.shots[id]);
      }
    }
    if (!anything_left)
      break;
  }

  for (const Drop& d : drops) {
    double pressure = pressure_of(d.piece);
    for (const auto& [id, shot] : d.shots) {
      (void)id;
      if (pressure_of(shot) > 0)
        row.shots += 1.0 / kSamples;
      pressure += pressure_of(shot);
      row.shot_pressure += pressure_of(shot) / kSamples;
    }
    row.pressure += pressure / kSamples;
    row.reach += d.first_frame_in_band * kStep / kSamples;
    row.crossing += d.piece.frames_in_band * kStep / kSamples;
    row.width += (d.piece.swept.max_x - d.piece.swept.min_x) / kSamples;
  }
  return row;
}

TEST(WaveDifficulty, EveryWaveIsHarderThanTheOneBefore) {
  const std::vector<engine::Template> templates = scenes::enemy_templates();
  ASSERT_EQ(templates.size(), static_cast<std::size_t>(scenes::kEnemyTemplateCount));

  std::vector<Row> rows;
  for (int i = scenes::kFirstWaveTemplate; i < scenes::kEnemyTemplateCount; ++i) {
    rows.push_back(measure(templates[static_cast<std::size_t>(i)]));
  }

  std::printf("%-5s %-10s %8s %8s %8s %6s %6s %6s %9s\n", "wave", "hazard", "gravity", "reach s",
              "cross s", "width", "shots", "by shots", "pressure");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    std::printf("%-5zu %-10s %8.2f %8.2f %8.2f %6.2f %6.2f %6.2f %9.2f\n", i + 1, r.name.c_str(),
                r.gravity, r.reach, r.crossing, r.width, r.shots, r.shot_pressure, r.pressure);
  }

  // The first wave is gentle by passing quickly, not by lingering: a tombstone crosses the band
  // in less time than the spawner takes to drop the next (0.8 s), so the head meets them one at
  // a time. A slower one crowded the band with two or three at once and cornered a player who
  // reacts in 0.3 s far more often than a faster one does (tests/scenes/BotPlayTest). Still,
  // the first has to leave a moment to find the controls.
  EXPECT_GT(rows.front().reach, 1.5);
  EXPECT_LT(rows.front().crossing, 0.8);
  // Each wave harder than the last by this index too, beyond the noise of the random draws.
  // The bot playing the real scene decides the order; this index only ranks how fast and how
  // wide each kind sweeps the band, and the middle kinds (broom, cauldron, pitchfork) sit close
  // on it while the bot tells them apart clearly.
  constexpr double kClearlyHarder = 1.04;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_GT(rows[i].pressure, rows[i - 1].pressure * kClearlyHarder)
        << rows[i].name << " (wave " << i + 1 << ") is not clearly harder than "
        << rows[i - 1].name;
  }
  // The shooters' shots do reach the orbit.
  EXPECT_GT(rows[7].shots, 0.5) << "arrows";
  EXPECT_GT(rows[8].shots, 0.5) << "fireballs";
}

}  // namespace
}  // namespace po
