#include "scenes/HeadCatalogue.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/ParticleSystem.h"
#include "platform/Settings.h"
#include "scenes/EffectKit.h"
#include "scenes/SceneKit.h"

namespace po::scenes {

namespace {

// The colours a head breaks into, picked from its picture. Particles are tinted white sprites
// and dots, so every colour here must be light enough to read against the night sky: a dark
// head (cat, spider, reaper) gives the lighter tone of its fur or cloth.
struct HeadPalette {
  engine::Color body;    // the big chunks: the head's main material
  engine::Color detail;  // the smaller chunks: hat, hair, stem, markings
  engine::Color glow;    // sparks and the flash: eyes, carved light, gold
};

constexpr engine::Color rgb(std::uint32_t hex) {
  return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
          static_cast<std::uint8_t>(hex), 255};
}

constexpr std::array<HeadPalette, kHeadCount> kPalettes = {{
    {rgb(0xff7a1a), rgb(0x4f9a34), rgb(0xffe27a)},  // 0 pumpkin
    {rgb(0xece8ff), rgb(0xa99ee0), rgb(0xbfe8ff)},  // 1 ghost
    {rgb(0xefe4c4), rgb(0x8a7a58), rgb(0xff9a30)},  // 2 skull
    {rgb(0x6a5a8a), rgb(0xe07aa0), rgb(0xc8ff3a)},  // 3 black cat
    {rgb(0x7a5282), rgb(0xb88ac0), rgb(0xff3a3a)},  // 4 bat
    {rgb(0x6ab83a), rgb(0x9a6e36), rgb(0xeaff7a)},  // 5 sour pumpkin
    {rgb(0xffd830), rgb(0xff8414), rgb(0xfffdf4)},  // 6 candy corn
    {rgb(0xf6eeee), rgb(0xd0303a), rgb(0x2ab0a0)},  // 7 eyeball
    {rgb(0x5a4670), rgb(0x8a5ab0), rgb(0xff2a4a)},  // 8 spider
    {rgb(0xff7a1a), rgb(0x7a2aa0), rgb(0xffc83a)},  // 9 gentleman jack
    {rgb(0x8ad05a), rgb(0x6a3aa0), rgb(0xff9a3a)},  // 10 witch
    {rgb(0xe4e0f0), rgb(0xe0203e), rgb(0xff5a6a)},  // 11 vampire
    {rgb(0xe8dcc0), rgb(0xa8946e), rgb(0x9aff5a)},  // 12 mummy
    {rgb(0x7ec08a), rgb(0x9aa0a8), rgb(0xd8ffc8)},  // 13 stitched monster
    {rgb(0x9ab080), rgb(0xe08aa0), rgb(0xfff4a0)},  // 14 zombie
    {rgb(0x9a6a46), rgb(0xd8b080), rgb(0xff9a1a)},  // 15 owl
    {rgb(0xfbe8a0), rgb(0x5a7ae0), rgb(0xfffcea)},  // 16 moon
    {rgb(0xd8b070), rgb(0xa0302a), rgb(0xf0d060)},  // 17 scarecrow
    {rgb(0xffc83a), rgb(0xd89a10), rgb(0xfffbe0)},  // 18 golden pumpkin
    {rgb(0xe0302a), rgb(0x6a5a60), rgb(0xffe23a)},  // 19 devil
    {rgb(0x8a8098), rgb(0xd0c8dc), rgb(0xffcc2a)},  // 20 werewolf
    {rgb(0xa47aff), rgb(0xe0b040), rgb(0xf0d8ff)},  // 21 crystal ball
    {rgb(0x3ab8a8), rgb(0xff4aa0), rgb(0xffffff)},  // 22 cyclops
    {rgb(0x7af05a), rgb(0x2aa040), rgb(0xe8ffc0)},  // 23 slime
    {rgb(0x6a5a90), rgb(0xc8d0e0), rgb(0x3ae0ff)},  // 24 reaper
    {rgb(0x8ad8f8), rgb(0xffffff), rgb(0x3ac8f0)},  // 25 frost pumpkin
    {rgb(0x8a4ad8), rgb(0xffc83a), rgb(0x9aff4a)},  // 26 pumpkin king
}};

// `c` darkened by `shade` with alpha `alpha`: what a particle fades towards.
constexpr engine::Color toward(engine::Color c, float shade, std::uint8_t alpha) {
  return {static_cast<std::uint8_t>(c.r * shade), static_cast<std::uint8_t>(c.g * shade),
          static_cast<std::uint8_t>(c.b * shade), alpha};
}

// Every part is a single burst (one_shot); lifetimes stay under kDeathEffectSeconds so nothing
// is cut off when the game destroys the effect.
engine::Object& build_death_effect(engine::World& world, int index) {
  const HeadPalette& p = kPalettes[static_cast<std::size_t>(index)];
  char name[32];
  std::snprintf(name, sizeof name, "DeathEffect%02d", index);
  engine::Object& root = world.create_object(name);

  // The big pieces of the head fly out of its whole disc and fall; they shrink and darken as
  // they go and stay mostly opaque, so they read as solid bits rather than smoke.
  engine::ParticleSystem::Def body = one_shot(18);
  body.sprite = "sprites/heads/chunk_a.svg";
  body.emit_radius = 0.2f;
  body.speed_min = 2.2f;
  body.speed_max = 5;
  body.lifetime_min = 0.7f;
  body.lifetime_max = 1.2f;
  body.gravity = {0, -9};
  body.start_size = 0.28f;
  body.end_size = 0.08f;
  body.start_color = p.body;
  body.end_color = toward(p.body, 0.6f, 90);
  add_part(world, root, "Chunks", 1, body);

  engine::ParticleSystem::Def detail = body;
  detail.burst = 11;
  detail.max_particles = 11;
  detail.sprite = "sprites/heads/chunk_b.svg";
  detail.speed_min = 1.8f;
  detail.speed_max = 4.2f;
  detail.lifetime_min = 0.6f;
  detail.lifetime_max = 1.1f;
  detail.start_size = 0.2f;
  detail.end_size = 0.05f;
  detail.start_color = p.detail;
  detail.end_color = toward(p.detail, 0.6f, 90);
  add_part(world, root, "Bits", 2, detail);

  // Quick bright sparks, faster and lighter than the chunks, then a short flash of the head's
  // light behind it all.
  engine::ParticleSystem::Def sparks = one_shot(30);
  sparks.additive = true;
  sparks.emit_radius = 0.12f;
  sparks.speed_min = 2.5f;
  sparks.speed_max = 6;
  sparks.lifetime_min = 0.35f;
  sparks.lifetime_max = 0.9f;
  sparks.gravity = {0, -3};
  sparks.start_size = 0.2f;
  sparks.end_size = 0.03f;
  sparks.start_color = p.glow;
  sparks.end_color = toward(p.glow, 1, 0);
  add_part(world, root, "Sparks", 3, sparks);

  // A few slow puffs of the head's colour give the burst some body behind the pieces.
  engine::ParticleSystem::Def puff = one_shot(7);
  puff.emit_radius = 0.15f;
  puff.speed_min = 0.3f;
  puff.speed_max = 1.1f;
  puff.lifetime_min = 0.5f;
  puff.lifetime_max = 0.9f;
  puff.start_size = 0.45f;
  puff.end_size = 1;
  puff.start_color = p.body;
  puff.start_color.a = 110;
  puff.end_color = toward(p.body, 0.8f, 0);
  add_part(world, root, "Puff", 0, puff);

  engine::ParticleSystem::Def flash = one_shot(1);
  flash.additive = true;
  flash.speed_min = 0;
  flash.speed_max = 0;
  flash.lifetime_min = 0.25f;
  flash.lifetime_max = 0.25f;
  flash.start_size = 1.1f;
  flash.end_size = 2.4f;
  flash.start_color = p.glow;
  // Reduced flashing: the glow of the shattering head stays dim.
  flash.start_color.a = static_cast<std::uint8_t>(flash.start_color.a * flash_strength(world));
  flash.end_color = toward(p.glow, 1, 0);
  add_part(world, root, "Flash", -1, flash);
  return root;
}

}  // namespace

std::vector<std::string> head_sprites() {
  std::vector<std::string> sprites;
  sprites.reserve(kHeadCount);
  for (int i = 0; i < kHeadCount; ++i) {
    char path[40];
    std::snprintf(path, sizeof path, "sprites/heads/head_%02d.svg", i);
    sprites.emplace_back(path);
  }
  return sprites;
}

std::vector<engine::Template> death_effect_templates() {
  std::vector<engine::Template> templates;
  templates.reserve(kHeadCount);
  for (int i = 0; i < kHeadCount; ++i) {
    templates.emplace_back(
        [i](engine::World& world) -> engine::Object& { return build_death_effect(world, i); });
  }
  return templates;
}

}  // namespace po::scenes
