#include "scenes/PowerUpTemplates.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "gameplay/IceWall.h"
#include "platform/Settings.h"
#include "scenes/EffectKit.h"
#include "scenes/SceneKit.h"

namespace po::scenes {

namespace {

using engine::Color;
using Def = engine::ParticleSystem::Def;

constexpr Color rgba(std::uint32_t hex, std::uint8_t alpha = 255) {
  return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
          static_cast<std::uint8_t>(hex), alpha};
}

constexpr const char* kSparkle = "sprites/effects/sparkle.svg";
constexpr const char* kRing = "sprites/effects/ring.svg";
constexpr const char* kBlast = "sprites/effects/blast.svg";
constexpr const char* kFrost = "sprites/effects/frost.svg";
constexpr const char* kCoinSprite = "sprites/pickups/coin.svg";

// Every part is a single burst (one_shot). Every lifetime here stays under the 1.5 s the game
// keeps an effect, so nothing is cut off.

// A ring that grows from the centre and fades.
Def ring(float from, float to, float seconds, Color color) {
  Def d = one_shot(1);
  d.sprite = kRing;
  d.additive = true;
  d.speed_min = d.speed_max = 0;
  d.lifetime_min = d.lifetime_max = seconds;
  d.start_size = from;
  d.end_size = to;
  d.start_color = color;
  d.end_color = {color.r, color.g, color.b, 0};
  return d;
}

// Glints flung every way.
Def glints(int count, Color color, float speed_max) {
  Def d = one_shot(count);
  d.sprite = kSparkle;
  d.additive = true;
  d.emit_radius = 0.1f;
  d.speed_min = speed_max * 0.35f;
  d.speed_max = speed_max;
  d.lifetime_min = 0.4f;
  d.lifetime_max = 0.85f;
  d.gravity = {0, -2};
  d.start_size = 0.26f;
  d.end_size = 0.04f;
  d.start_color = color;
  d.end_color = {color.r, color.g, color.b, 0};
  return d;
}

engine::Object& build_coin_burst(engine::World& world) {
  engine::Object& root = world.create_object("CoinBurst");
  // Little coins hop up and out, then fall; they stay solid, like the coin they came from.
  Def coins = one_shot(9);
  coins.sprite = kCoinSprite;
  coins.direction = 90;
  coins.spread = 150;
  coins.speed_min = 1.4f;
  coins.speed_max = 2.8f;
  coins.lifetime_min = 0.55f;
  coins.lifetime_max = 0.9f;
  coins.gravity = {0, -7};
  coins.start_size = 0.26f;
  coins.end_size = 0.14f;
  coins.start_color = rgba(0xffffff);
  coins.end_color = rgba(0xffe9a0, 60);
  add_part(world, root, "Coins", 2, std::move(coins));
  add_part(world, root, "Glints", 3, glints(12, rgba(0xffe27a), 2.2f));
  add_part(world, root, "Ring", 1, ring(0.3f, 1.1f, 0.3f, rgba(0xffd040, 220)));
  return root;
}

// The blast's four parts, in the order they are drawn in when their orders tie: one object
// with all of them, as a bomb makes up to a dozen blasts in one frame.
constexpr std::size_t kBlastParts = 4;

// The blast's parts as the recipe has them, worked out once: each copy's systems are given
// copies, which for a kept blast reuses the room its systems already have.
struct BlastLooks {
  Def flash;  // at full strength
  Def embers;
  Def shock;
  Def smoke;
};

BlastLooks make_blast_looks() {
  BlastLooks looks;
  // The flash: the jagged burst, swelling and gone in a third of a second.
  Def& flash = looks.flash;
  flash = one_shot(1);
  flash.sprite = kBlast;
  flash.speed_min = flash.speed_max = 0;
  flash.lifetime_min = flash.lifetime_max = 0.32f;
  flash.start_size = 0.5f;
  flash.end_size = 1.5f;
  flash.start_color = rgba(0xffffff);
  flash.end_color = rgba(0xffb040, 0);

  // Embers: hot, fast, pulled down, cooling from yellow to a dull red.
  Def& embers = looks.embers;
  embers = one_shot(26);
  embers.additive = true;
  embers.emit_radius = 0.15f;
  embers.speed_min = 1.6f;
  embers.speed_max = 4.2f;
  embers.lifetime_min = 0.35f;
  embers.lifetime_max = 0.8f;
  embers.gravity = {0, -4};
  embers.start_size = 0.16f;
  embers.end_size = 0.03f;
  embers.start_color = rgba(0xffe45a);
  embers.end_color = rgba(0xd8301a, 0);

  looks.shock = ring(0.4f, 1.7f, 0.32f, rgba(0xffc870, 200));

  // Smoke: slow, dark, swelling and rising as it fades, behind the rest.
  Def& smoke = looks.smoke;
  smoke = one_shot(6);
  smoke.emit_radius = 0.2f;
  smoke.speed_min = 0.2f;
  smoke.speed_max = 0.7f;
  smoke.lifetime_min = 0.8f;
  smoke.lifetime_max = 1.3f;
  smoke.gravity = {0, 0.5f};
  smoke.start_size = 0.32f;
  smoke.end_size = 0.85f;
  smoke.start_color = rgba(0x6a5a70, 170);
  smoke.end_color = rgba(0x3a3048, 0);
  return looks;
}

// Sets the blast's parts up, on a new copy's systems or on a kept copy's (see keep_explosions).
void dress_explosion(engine::World& world, engine::Object& root) {
  static const BlastLooks looks = make_blast_looks();
  assert(root.behaviours().size() == kBlastParts);
  auto part = [&root](std::size_t i, int order, const Def& def) -> Def& {
    auto& particles = static_cast<engine::ParticleSystem&>(*root.behaviours()[i]);
    particles.def = def;
    particles.sorting_layer = kFront;
    particles.order = order;
    particles.visible = true;
    return particles.def;
  };
  Def& flash = part(0, 2, looks.flash);
  // Reduced flashing: a dimmer burst that swells less; the embers and smoke tell the blast.
  const float strength = flash_strength(world);
  flash.start_color.a = static_cast<std::uint8_t>(255 * strength);
  flash.end_size = 0.5f + (flash.end_size - 0.5f) * strength;
  part(1, 3, looks.embers);
  part(2, 1, looks.shock);
  part(3, 0, looks.smoke);
}

engine::Object& build_explosion(engine::World& world) {
  engine::Object& root = world.create_object("BombBlast");
  for (std::size_t i = 0; i < kBlastParts; ++i) root.add<engine::ParticleSystem>();
  dress_explosion(world, root);
  return root;
}

// A kept blast, 1.5 s after it was made: what its systems gathered as they ran goes (every
// particle is gone by then, and a one-shot system stopped by itself), then it is dressed as new.
void renew_explosion(engine::Object& root) {
  for (const auto& b : root.behaviours()) {
    auto& particles = static_cast<engine::ParticleSystem&>(*b);
    particles.clear();
    particles.stop();
  }
  root.set_name("BombBlast");
  dress_explosion(root.world(), root);
}

engine::Object& build_star_burst(engine::World& world) {
  engine::Object& root = world.create_object("StarBurst");
  add_part(world, root, "Glints", 3, glints(22, rgba(0xfff0a0), 3.4f));
  Def white = glints(10, rgba(0xffffff), 1.6f);
  white.start_size = 0.34f;
  add_part(world, root, "Shine", 4, std::move(white));
  add_part(world, root, "Ring", 1, ring(0.3f, 1.6f, 0.35f, rgba(0xffe27a, 230)));
  return root;
}

engine::Object& build_snow_burst(engine::World& world) {
  engine::Object& root = world.create_object("SnowBurst");
  Def crystals = one_shot(18);
  crystals.sprite = kFrost;
  crystals.emit_radius = 0.12f;
  crystals.speed_min = 0.9f;
  crystals.speed_max = 2.6f;
  crystals.lifetime_min = 0.6f;
  crystals.lifetime_max = 1.2f;
  crystals.gravity = {0, -1.2f};
  crystals.start_size = 0.28f;
  crystals.end_size = 0.08f;
  crystals.start_color = rgba(0xf0fcff);
  crystals.end_color = rgba(0x8fdcff, 0);
  add_part(world, root, "Crystals", 3, std::move(crystals));
  add_part(world, root, "Glints", 4, glints(10, rgba(0xdff8ff), 2));
  add_part(world, root, "Ring", 1, ring(0.3f, 1.7f, 0.4f, rgba(0x8fdcff, 230)));
  return root;
}

// What a hazard held on the ice wall breaks into as the wall melts away: frozen shards and a
// cold flash, smaller than a snowflake's burst.
engine::Object& build_ice_shatter(engine::World& world) {
  engine::Object& root = world.create_object("IceShatter");
  Def shards = one_shot(14);
  shards.sprite = kFrost;
  shards.emit_radius = 0.2f;
  shards.speed_min = 0.6f;
  shards.speed_max = 2.2f;
  shards.lifetime_min = 0.5f;
  shards.lifetime_max = 1.0f;
  shards.gravity = {0, -4};
  shards.start_size = 0.22f;
  shards.end_size = 0.06f;
  shards.start_color = rgba(0xe8fbff);
  shards.end_color = rgba(0x5ab4e8, 0);
  add_part(world, root, "Shards", 3, std::move(shards));
  add_part(world, root, "Ring", 1, ring(0.25f, 1.0f, 0.3f, rgba(0xbfeaff, 200)));
  return root;
}

// The ice bar's size in world units: wider than the lanes and what falls in them.
constexpr engine::Vec2 kIceWallSize{4.6f, 0.48f};

engine::Object& build_ice_wall(engine::World& world) {
  engine::Object& wall = world.create_object("IceWall");
  wall.set_local_position(kIceWallAt);
  auto& bar = wall.add<engine::SpriteRenderer>();
  bar.sprite = "sprites/effects/ice_wall.svg";
  bar.size = kIceWallSize;
  bar.sorting_layer = kPlay;
  // In front of what rests on it, so a long hazard looks stuck in the ice.
  bar.order = 6;

  // Frost smoking off the whole bar; the snowflake's warning shrinks it to a few motes.
  auto& frost = wall.add<engine::ParticleSystem>();
  Def& d = frost.def;
  d.sprite = kFrost;
  d.rate = 28;
  d.max_particles = 100;
  d.emit_box = {kIceWallSize.x * 0.92f, kIceWallSize.y * 0.5f};
  d.direction = 90;
  d.spread = 70;
  d.speed_min = 0.15f;
  d.speed_max = 0.45f;
  d.lifetime_min = 0.9f;
  d.lifetime_max = 1.6f;
  d.gravity = {0, -0.1f};
  d.start_size = 0.36f;
  d.end_size = 0.08f;
  d.start_color = rgba(0xf4fdff, 200);
  d.end_color = rgba(0x8fdcff, 0);
  d.additive = false;
  frost.sorting_layer = kPlay;
  frost.order = 7;

  wall.add<IceWall>().shatter = build_ice_shatter;
  return wall;
}

}  // namespace

engine::Template coin_burst_template() {
  return build_coin_burst;
}
engine::Template explosion_template() {
  return build_explosion;
}
engine::Template star_burst_template() {
  return build_star_burst;
}
engine::Template snow_burst_template() {
  return build_snow_burst;
}
engine::Template ice_wall_template() {
  return build_ice_wall;
}

void keep_explosions(engine::World& world) {
  // A bomb at its strongest blows up eleven objects (the bomb itself among them) and shows one
  // more blast where it was taken: that many are made with the scene, so that a run's first
  // bomb finds them; two bombs in quick succession keep a few more.
  constexpr std::size_t kReady = 12;
  constexpr std::size_t kMost = 24;
  world.keep_copies(build_explosion, renew_explosion, kMost, kReady);
}

engine::Object& add_star_glow(engine::World& world, engine::Object& head) {
  engine::Object& glow = world.create_object("StarGlow", &head);
  // A warm halo behind the head: the head's order is 3.
  auto& halo = glow.add<engine::SpriteRenderer>();
  halo.sprite = "sprites/ui/glow.svg";
  halo.size = {1.5f, 1.5f};
  halo.sorting_layer = kPlay;
  halo.order = 1;

  // Glints stream out from behind the head, an aura around its outline that trails behind it
  // as it turns; behind it, so the face stays clear. The star sets the budget: 1000 while it
  // runs whole (far above the ~190 alive at this rate, so dense), 100 in its last second, when
  // the aura visibly thins.
  auto& glints = glow.add<engine::ParticleSystem>();
  Def& d = glints.def;
  d.sprite = kSparkle;
  d.additive = true;
  d.rate = 340;
  d.max_particles = 1000;
  d.emit_radius = 0.36f;
  d.speed_min = 0.4f;
  d.speed_max = 1.1f;
  d.lifetime_min = 0.3f;
  d.lifetime_max = 0.8f;
  d.start_size = 0.22f;
  d.end_size = 0.03f;
  d.start_color = rgba(0xffe070, 255);
  d.end_color = rgba(0xff8a20, 0);
  d.world_space = true;
  glints.sorting_layer = kPlay;
  glints.order = 2;
  glow.set_active(false);
  return glow;
}

}  // namespace po::scenes
