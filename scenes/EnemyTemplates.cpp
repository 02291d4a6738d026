#include "scenes/EnemyTemplates.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/CircleCollider.h"
#include "engine/ParticleSystem.h"
#include "engine/PolygonCollider.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
#include "gameplay/ArrowScr.h"
#include "gameplay/CotlsMove.h"
#include "gameplay/DestroObj.h"
#include "gameplay/FireBool.h"
#include "gameplay/LampRandom.h"
#include "gameplay/MetlaRotet.h"
#include "gameplay/MoveSkull.h"
#include "gameplay/StafScr.h"
#include "gameplay/ViliScr.h"
#include "gameplay/swordScr.h"
#include "scenes/SceneKit.h"
#include "state/PhysicsLayer.h"
#include "state/TagsEnum.h"

namespace po::scenes {

namespace {

using engine::Vec2;
using Polygons = std::vector<std::vector<Vec2>>;

// Above the orbit's ring, arm and head, so a hazard is never hidden behind them.
constexpr int kFallingOrder = 4;

// How hard each kind falls, in multiples of normal gravity. Together with what each kind does
// on the way down, these make every wave harder than the one before: the tombstone falls briskly,
// the lantern grows, the skull drops at a random rate (its behaviour sets it, 0.1 to 0.7), the
// broom spins, the cauldron sways, the pitchfork spins and flickers, the sword spins fast at a
// random rate, the bow fires a fast arrow and the staff shoots fireballs every way.
// Slow is not gentle: a hazard that lingers in the band the head sweeps is joined there by the
// next ones (one falls every 0.8 s) and they fence the head in. So the first waves fall quickly
// and pass one at a time, and the wide cauldron is kept slow because its width already crowds.
// The shooters drift down slowly on purpose: their shots come 2 s and more after they appear,
// and should leave from above the orbit or inside it, not from below.
// A bot reacting every 0.3 s outlives the first wave in every seed and dies sooner wave by wave
// (tests/scenes/BotPlayTest); tests/scenes/WaveDifficultyTest ranks the kinds by how fast and
// wide they sweep the band.
constexpr float kTombstoneFall = 0.26f;
constexpr float kLanternFall = 0.33f;
constexpr float kBroomFall = 0.43f;
constexpr float kCauldronFall = 0.19f;
constexpr float kPitchforkFall = 0.47f;
constexpr float kBowFall = 0.03f;
constexpr float kStaffFall = 0.02f;
// The skull and the sword draw their own rate when they are made; this middle of the drawn range
// only stands until then.
constexpr float kDrawnFall = 0.4f;
// Pickups fall slowly: they are worth steering for.
constexpr float kPickupFall = 0.15f;

// The pulsing kinds (LampRandom, ViliScr) set their scale themselves and settle at this size;
// their artwork is drawn so that this scale is their full size. The lantern falls in smaller and
// grows as it reaches the orbit; the pitchfork falls in at full size and flickers smaller for a
// moment before snapping back, opening a gap that closes again.
constexpr float kPulseFullScale = 0.3f;
constexpr float kLanternStartScale = 0.2f;

// One sprite's artwork: its SVG view box and its size in the object's local units. Collider
// outlines are written in the artwork's own coordinates (x right, y down, as in the SVG file) and
// converted here, so each outline can be checked against the drawing point by point.
struct Art {
  const char* sprite;
  Vec2 view;  // view box width and height
  Vec2 size;  // world units at scale 1

  Vec2 at(float x, float y) const {
    return {(x / view.x - 0.5f) * size.x, (0.5f - y / view.y) * size.y};
  }
  float length(float svg_units) const { return svg_units / view.x * size.x; }
  std::vector<Vec2> outline(std::initializer_list<Vec2> svg_points) const {
    std::vector<Vec2> out;
    for (const Vec2 p : svg_points) out.push_back(at(p.x, p.y));
    return out;
  }
  // An octagon standing in for a round part (radii rx, ry), so it can share one collider with
  // the rest. Its corners stand a little outside the curve and its sides a little inside, so it
  // neither gains nor loses much of the outline.
  std::vector<Vec2> octagon(float cx, float cy, float rx, float ry) const {
    constexpr float kCornerOut = 1.04f;
    std::vector<Vec2> out;
    for (int i = 0; i < 8; ++i) {
      const Vec2 p = engine::rotated({kCornerOut, 0}, 22.5f + 45.0f * static_cast<float>(i));
      out.push_back(at(cx + p.x * rx, cy + p.y * ry));
    }
    return out;
  }
  // Mirrors an outline about the artwork's vertical centre line.
  std::vector<Vec2> mirrored(std::initializer_list<Vec2> svg_points) const {
    std::vector<Vec2> out;
    for (const Vec2 p : svg_points) out.push_back(at(view.x - p.x, p.y));
    return out;
  }
};

// The first waves' kinds are narrow, leaving the head room beside them; the broom is slim and the
// pitchfork a little broad for the same reason, each to sit where its wave belongs.
constexpr Art kTombstone{"sprites/hazards/tombstone.svg", {100, 120}, {0.48f, 0.576f}};
constexpr Art kLantern{
    "sprites/hazards/lantern.svg", {100, 125}, {0.6f / kPulseFullScale, 0.75f / kPulseFullScale}};
constexpr Art kSkull{"sprites/hazards/skull.svg", {100, 100}, {0.56f, 0.56f}};
constexpr Art kBroom{"sprites/hazards/broom.svg", {48, 170}, {0.3f, 1.0625f}};
constexpr Art kCauldron{"sprites/hazards/cauldron.svg", {120, 100}, {0.84f, 0.7f}};
constexpr Art kPitchfork{
    "sprites/hazards/pitchfork.svg", {50, 150}, {0.44f / kPulseFullScale, 1.32f / kPulseFullScale}};
constexpr Art kSword{"sprites/hazards/sword.svg", {44, 170}, {0.33f, 1.3f}};
constexpr Art kBow{"sprites/hazards/bow.svg", {160, 80}, {1.1f, 0.55f}};
constexpr Art kArrow{"sprites/hazards/arrow.svg", {24, 140}, {0.12f, 0.7f}};
constexpr Art kArrowGlint{"sprites/hazards/arrow_glint.svg", {64, 64}, {0.36f, 0.36f}};
constexpr Art kStaff{"sprites/hazards/staff.svg", {50, 170}, {0.33f, 1.12f}};
constexpr Art kFireball{"sprites/hazards/fireball.svg", {64, 64}, {0.34f, 0.34f}};
constexpr Art kCoin{"sprites/pickups/coin.svg", {64, 64}, {0.42f, 0.42f}};
constexpr Art kBomb{"sprites/pickups/bomb.svg", {64, 64}, {0.52f, 0.52f}};
constexpr Art kStar{"sprites/pickups/star.svg", {64, 64}, {0.52f, 0.52f}};
constexpr Art kSnowflake{"sprites/pickups/snowflake.svg", {64, 64}, {0.52f, 0.52f}};

engine::SpriteRenderer& add_sprite(engine::Object& o, const Art& art, int order = kFallingOrder) {
  auto& sprite = o.add<engine::SpriteRenderer>();
  sprite.sprite = art.sprite;
  sprite.size = art.size;
  sprite.sorting_layer = kPlay;
  sprite.order = order;
  return sprite;
}

// A falling body: dynamic, pushed by nothing (its collider is a trigger), with a mass of its
// own so a blast throws every kind alike whatever its size.
engine::RigidBody& add_body(engine::Object& o, float gravity_scale) {
  auto& body = o.add<engine::RigidBody>();
  body.type = engine::BodyType::Dynamic;
  body.gravity_scale = gravity_scale;
  body.mass = 1;
  return body;
}

void add_outline(engine::Object& o, Polygons polygons) {
  auto& collider = o.add<engine::PolygonCollider>(std::move(polygons));
  collider.is_trigger = true;
}

void add_disc(engine::Object& o, Vec2 centre, float radius) {
  auto& collider = o.add<engine::CircleCollider>(radius);
  collider.offset = centre;
  collider.is_trigger = true;
}

// Every object these recipes make is freed late: a bomb takes up to eleven falling objects in
// one frame, and freeing them all there would cost that frame as much again as the rest of its
// work on them. What they carry frees only its own memory as it goes, besides leaving physics:
// sprites, bodies, colliders, a fireball's particles, and the hazards' own behaviours (DestroObj,
// which the spawner adds, included), whose sequences hold nothing that reaches outside.
engine::Object& make_part(engine::World& world, std::string name,
                          engine::Object* parent = nullptr) {
  engine::Object& o = world.create_object(std::move(name), parent);
  o.set_freed_late(true);
  return o;
}

engine::Object& make_root(engine::World& world, std::string name, TagsEnum tag, const Art& art,
                          float gravity_scale) {
  engine::Object& o = make_part(world, std::move(name));
  o.set_tag(std::string(name_of(tag)));
  o.set_layer(kFallingLayer);
  add_sprite(o, art);
  add_body(o, gravity_scale);
  return o;
}

// ---- pickups ----

// A pickup is round enough for one disc collider: its centre and radius in the artwork's units.
struct Pickup {
  const char* name;
  TagsEnum tag;
  const Art* art;
  Vec2 centre;
  float radius;
};

constexpr Pickup kCoinPickup{"Coin", TagsEnum::coin, &kCoin, {32, 32}, 29};
// The round body; the fuse and its spark are too thin to count.
constexpr Pickup kBombPickup{"Bomb", TagsEnum::bomb, &kBomb, {30, 38}, 23};
// A disc reaching most of the way along the arms: a catch near a tip counts.
constexpr Pickup kStarPickup{"Star", TagsEnum::star, &kStar, {32, 32}, 24};
constexpr Pickup kSnowflakePickup{"Snowflake", TagsEnum::snow, &kSnowflake, {32, 32}, 27};

engine::Template pickup(Pickup p) {
  return [p](engine::World& world) -> engine::Object& {
    engine::Object& o = make_root(world, p.name, p.tag, *p.art, kPickupFall);
    add_disc(o, p.art->at(p.centre.x, p.centre.y), p.art->length(p.radius));
    return o;
  };
}

// ---- hazards, in wave order ----

// Each kind's outline is worked out once, as its template is made (with the play scene), and
// every copy gets the same pieces: a skull's nine, some of them turned, cost more to work out
// than the rest of its copy does.
using Outline = Polygons (*)();
using Recipe = engine::Object& (*)(engine::World&, const Polygons&);

engine::Template hazard(Recipe make, Outline outline) {
  return [make, pieces = outline()](engine::World& world) -> engine::Object& {
    return make(world, pieces);
  };
}

Polygons tombstone_outline() {
  const Art& a = kTombstone;
  return {
      a.outline({{14, 110}, {14, 44}, {22, 20}, {38, 8}, {62, 8}, {78, 20}, {86, 44}, {86, 110}}),
      // the grassy mound it stands on
      a.outline({{14, 102}, {86, 102}, {95, 116}, {5, 116}})};
}

engine::Object& make_tombstone(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Tombstone", TagsEnum::block, kTombstone, kTombstoneFall);
  add_outline(o, outline);
  return o;
}

Polygons lantern_outline() {
  const Art& a = kLantern;
  // The iron cage and its glass, the roof, the base and its point, and the ring it swings from;
  // the cold halo around it is only light.
  return {a.outline({{17, 36}, {83, 36}, {83, 104}, {17, 104}}),
          a.outline({{50, 18}, {80, 37}, {20, 37}}),
          a.outline({{29, 102}, {71, 102}, {61, 114}, {39, 114}}),
          a.outline({{44, 112}, {56, 112}, {50, 123}}),
          a.octagon(50, 11, 8.5f, 8.5f),
          a.outline({{47, 15}, {53, 15}, {53, 25}, {47, 25}})};
}

engine::Object& make_lantern(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Lantern", TagsEnum::block, kLantern, kLanternFall);
  add_outline(o, outline);
  o.set_local_scale({kLanternStartScale, kLanternStartScale});
  o.add<LampRandom>();
  return o;
}

Polygons skull_outline() {
  const Art& a = kSkull;
  // A bone's shaft, 13 wide with its dark rim, between the centres of its ends.
  auto shaft = [&a](Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const Vec2 side = Vec2{-d.y, d.x} * (6.5f / d.length());
    return a.outline({from + side, to + side, to - side, from - side});
  };
  // A bone's end: its two round knobs (radius 7.5 with the rim) in one outline, an octagon
  // stretched along the line through their centres, its corners a little outside the curve.
  auto knobs = [&a](Vec2 p, Vec2 q) {
    const Vec2 along = (q - p) * (1 / (q - p).length());
    std::vector<Vec2> out;
    for (const auto& [centre, ahead] : {std::pair{q, along}, std::pair{p, along * -1.0f}}) {
      for (const float turn : {-67.5f, -22.5f, 22.5f, 67.5f}) {
        const Vec2 r = engine::rotated(ahead, turn) * (1.04f * 7.5f);
        out.push_back(a.at(centre.x + r.x, centre.y + r.y));
      }
    }
    return out;
  };
  // The cranium's dome, the face below it down to the teeth and the jaw, then the crossed bones
  // behind them; the cold glow around it all is only light.
  const auto dome =
      a.outline({{38, 8}, {62, 8}, {74, 17}, {80, 31}, {80, 44}, {20, 44}, {20, 31}, {26, 17}});
  const auto face = a.outline({{20, 44}, {80, 44}, {70, 70}, {30, 70}});
  const auto jaw =
      a.outline({{32, 68}, {68, 68}, {67, 81}, {61, 88}, {50, 90}, {39, 88}, {33, 81}});
  return {dome,
          face,
          jaw,
          shaft({22, 26}, {80, 84}),
          shaft({78, 26}, {20, 84}),
          knobs({21, 17}, {13, 25}),
          knobs({79, 17}, {87, 25}),
          knobs({13, 84}, {21, 92}),
          knobs({87, 84}, {79, 92})};
}

engine::Object& make_skull(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Skull", TagsEnum::block, kSkull, kDrawnFall);
  add_outline(o, outline);
  // Sets the skull's fall rate: anything from a drift to a plunge.
  o.add<MoveSkull>();
  return o;
}

Polygons broom_outline() {
  const Art& a = kBroom;
  return {a.outline({{19.5f, 4}, {28.5f, 4}, {28.5f, 110}, {19.5f, 110}}),
          a.outline({{14, 108}, {34, 108}, {38, 126}, {45, 167}, {3, 167}, {10, 126}})};
}

engine::Object& make_broom(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Broom", TagsEnum::block, kBroom, kBroomFall);
  add_outline(o, outline);
  o.add<MetlaRotet>();
  return o;
}

Polygons cauldron_outline() {
  const Art& a = kCauldron;
  // Rim, handles, belly and feet; the bubbles above are only steam.
  return {
      a.outline({{4, 31}, {116, 31}, {117, 56}, {100, 88}, {92, 99}, {28, 99}, {20, 88}, {3, 56}})};
}

engine::Object& make_cauldron(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Cauldron", TagsEnum::block, kCauldron, kCauldronFall);
  add_outline(o, outline);
  o.add<CotlsMove>();
  return o;
}

Polygons pitchfork_outline() {
  const Art& a = kPitchfork;
  const std::initializer_list<Vec2> outer_tine = {
      {5.8f, 42}, {2.6f, 14}, {5, 1.2f}, {15.3f, 17.6f}, {14.3f, 42}};
  return {a.outline({{19.8f, 48}, {30.2f, 48}, {30.2f, 147.2f}, {19.8f, 147.2f}}),
          a.outline({{5.8f, 38.8f}, {44.2f, 38.8f}, {42, 48}, {34, 59}, {16, 59}, {8, 48}}),
          a.outline(outer_tine), a.mirrored(outer_tine),
          a.outline({{19.7f, 42}, {15.6f, 20}, {25, 0}, {34.4f, 20}, {30.3f, 42}})};
}

engine::Object& make_pitchfork(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Pitchfork", TagsEnum::block, kPitchfork, kPitchforkFall);
  add_outline(o, outline);
  o.set_local_scale({kPulseFullScale, kPulseFullScale});
  o.add<ViliScr>();
  return o;
}

Polygons sword_outline() {
  const Art& a = kSword;
  return {a.outline({{22, 2}, {29.5f, 17}, {29.5f, 119}, {14.5f, 119}, {14.5f, 17}}),
          a.outline({{2, 117}, {42, 117}, {42, 128}, {2, 128}}),
          a.outline({{16, 127}, {28, 127}, {29.5f, 160}, {22, 168}, {14.5f, 160}})};
}

engine::Object& make_sword(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Sword", TagsEnum::block, kSword, kDrawnFall);
  add_outline(o, outline);
  // Spins fast and sets its own fall rate.
  o.add<swordScr>();
  return o;
}

Polygons arrow_outline() {
  const Art& a = kArrow;
  return {a.outline({{4, 2}, {20, 2}, {20, 24}, {12, 32}, {4, 24}}),
          a.outline({{10, 30}, {14, 30}, {14, 115}, {10, 115}}),
          a.outline({{3, 114}, {21, 114}, {12, 139}})};
}

// The arrow waits nocked on its bow, out of the simulation: it rides with the bow and cannot
// hit anything until it is shot. Its first child is the glint that warns of the shot.
engine::Object& make_arrow(engine::World& world, engine::Object& bow, const Polygons& outline) {
  engine::Object& arrow = make_part(world, "Arrow", &bow);
  arrow.set_tag(std::string(name_of(TagsEnum::block)));
  arrow.set_layer(kFallingLayer);
  // Nock on the drawn string (the string's apex in the bow's artwork).
  const Vec2 nock = kBow.at(80, 3);
  arrow.set_local_position({nock.x, nock.y - kArrow.size.y * 0.5f + kArrow.length(2)});
  add_sprite(arrow, kArrow, kFallingOrder + 1);
  // Shot at 10 units a second and pulled on at twice normal gravity: a bolt, not a drifting
  // stick, and still a straight one, since it falls along its flight.
  engine::RigidBody& body = add_body(arrow, 2);
  body.simulated = false;
  add_outline(arrow, outline);
  // Once shot it no longer belongs to the spawner's copy, so it removes itself.
  arrow.add<DestroObj>();

  engine::Object& glint = make_part(world, "Glint", &arrow);
  glint.set_local_position(kArrow.at(12, 124));
  add_sprite(glint, kArrowGlint, kFallingOrder + 2);
  glint.set_active(false);

  arrow.add<ArrowScr>();
  return arrow;
}

Polygons bow_outline() {
  const Art& a = kBow;
  // Each limb in two pieces, and the grip; the string is too thin to count.
  const std::initializer_list<Vec2> tip = {{0, 4}, {16, 8}, {29.5f, 35}, {21, 44.5f}};
  const std::initializer_list<Vec2> limb = {{29.5f, 35}, {52, 55}, {49, 68.5f}, {21, 44.5f}};
  return {a.outline(tip), a.outline(limb),
          a.outline({{52, 55}, {108, 55}, {111, 68.5f}, {92, 78}, {68, 78}, {49, 68.5f}}),
          a.mirrored(limb), a.mirrored(tip)};
}

engine::Object& make_bow(engine::World& world, const Polygons& outline,
                         const Polygons& arrow_outline) {
  engine::Object& o = make_root(world, "Bow", TagsEnum::block, kBow, kBowFall);
  add_outline(o, outline);
  make_arrow(world, o, arrow_outline);
  return o;
}

engine::Template bow() {
  return [pieces = bow_outline(), arrow = arrow_outline()](
             engine::World& world) -> engine::Object& { return make_bow(world, pieces, arrow); };
}

engine::Object& make_staff(engine::World& world, const Polygons& outline) {
  engine::Object& o = make_root(world, "Staff", TagsEnum::block, kStaff, kStaffFall);
  const Art& a = kStaff;
  add_outline(o, outline);
  // The axis it shoots along: the firing end in the orb, and a point down the shaft.
  make_part(world, "FiringEnd", &o).set_local_position(a.at(25, 21));
  make_part(world, "AxisBack", &o).set_local_position(a.at(25, 85));
  o.add<StafScr>().bols = fireball_template();
  return o;
}

Polygons staff_outline() {
  const Art& a = kStaff;
  return {a.outline({{12, 12}, {20, 5}, {30, 5}, {38, 12}, {41, 28}, {32, 45}, {18, 45}, {9, 28}}),
          a.outline({{18, 44}, {32, 44}, {32, 167}, {18, 167}})};
}

}  // namespace

engine::Template fireball_template() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& o = make_part(world, "Fireball");
    o.set_tag(std::string(name_of(TagsEnum::block)));
    o.set_layer(kFallingLayer);
    add_sprite(o, kFireball, kFallingOrder + 2);
    // Flies by its own rule, straight at its own speed: gravity must not bend it. Until launched
    // it rides on the staff, out of the simulation.
    engine::RigidBody& body = add_body(o, 0);
    body.simulated = false;
    add_disc(o, kFireball.at(32, 32), kFireball.length(20));

    engine::Object& trail = make_part(world, "Trail", &o);
    auto& sparks = trail.add<engine::ParticleSystem>();
    engine::ParticleSystem::Def& d = sparks.def;
    // While it aims, a slow swirl of green flame licking upward; in flight FireBool shortens the
    // lifetime to a tight trail.
    d.rate = 45;
    d.lifetime_min = 0.5f;
    d.lifetime_max = 0.8f;
    d.speed_min = 0.1f;
    d.speed_max = 0.45f;
    d.spread = 360;
    d.emit_radius = 0.06f;
    d.gravity = {0, 0.8f};
    d.start_size = 0.2f;
    d.end_size = 0.03f;
    d.start_color = {200, 255, 160, 235};
    d.end_color = {60, 190, 40, 0};
    // Blended, not added: light added over the purple night would turn the green flame pink.
    d.additive = false;
    d.world_space = true;
    sparks.sorting_layer = kPlay;
    sparks.order = kFallingOrder + 1;
    trail.set_active(false);

    o.add<FireBool>();
    return o;
  };
}

std::vector<engine::Template> enemy_templates() {
  // The pickups, then the hazards in wave order.
  std::vector<engine::Template> t = {
      pickup(kCoinPickup),
      pickup(kBombPickup),
      pickup(kStarPickup),
      pickup(kSnowflakePickup),
      hazard(make_tombstone, tombstone_outline),
      hazard(make_lantern, lantern_outline),
      hazard(make_skull, skull_outline),
      hazard(make_broom, broom_outline),
      hazard(make_cauldron, cauldron_outline),
      hazard(make_pitchfork, pitchfork_outline),
      hazard(make_sword, sword_outline),
      bow(),
      hazard(make_staff, staff_outline),
  };
  return t;
}

}  // namespace po::scenes
