#include "scenes/TrailKit.h"

#include <cassert>
#include <cstdint>

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "gameplay/CreateLine.h"
#include "gameplay/RotatorCsr.h"
#include "platform/Settings.h"
#include "scenes/EffectKit.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"

namespace po::scenes {

namespace {

// The trail lies on the orbit's ring, above it and under the arm, hub and head (orders 1 to 3);
// made after the ring, it draws after it at the same order.
constexpr int kTrailOrder = 0;
// The oldest end of a trail has faded away; the end at the head glows warm.
constexpr engine::Color kTrailStart = with_alpha(kAmber, 40);
constexpr engine::Color kTrailEnd = kScoreGold;

}  // namespace

CreateLine& make_trail(engine::World& world, RotatorCsr& rotor, const engine::Object& head,
                       AddMoney* wallet) {
  engine::Object& carrier = rotor.object();
  // CreateLine follows the third child of its object; the orbit hung the arm and the head on
  // the rotor first.
  assert(carrier.children().size() == 2 && head.parent() == &carrier &&
         "the trail's point is the rotor's third child, beside the head");
  world.create_object("TrailPoint", &carrier).set_local_position(head.local_position());

  auto& trail = carrier.add<CreateLine>();
  trail.efect = circle_efect();
  trail.material = "sprites/trail.svg";
  trail.startColor = kTrailStart;
  trail.endColor = kTrailEnd;
  trail.sortingLayer = kPlay;
  trail.sortingOrder = kTrailOrder;
  trail.addMoney = wallet;
  trail.rotor = &rotor;
  rotor.turned.push_back([&trail] { trail.SetNewVector(); });
  return trail;
}

engine::Template circle_efect() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("CircleEfect");
    auto& sound = root.add<engine::AudioSource>();
    sound.clip = kCircleBonusSound;
    sound.play_on_start = true;

    // A ring of sparks thrown out all round, slowing as they go.
    engine::ParticleSystem::Def sparks = one_shot(28);
    sparks.speed_min = 1.6f;
    sparks.speed_max = 2.6f;
    sparks.lifetime_min = 0.45f;
    sparks.lifetime_max = 0.8f;
    sparks.start_size = 0.16f;
    sparks.end_size = 0.02f;
    sparks.start_color = kScoreGold;
    sparks.end_color = with_alpha(kAmber, 0);
    sparks.additive = true;
    add_part(world, root, "Sparks", 2, sparks);

    // A soft flash where the head is.
    engine::ParticleSystem::Def glow = one_shot(1);
    glow.speed_min = glow.speed_max = 0;
    glow.lifetime_min = glow.lifetime_max = 0.4f;
    glow.start_size = 0.6f;
    glow.end_size = 1.6f;
    // Reduced flashing: barely more than a warm shimmer.
    glow.start_color =
        with_alpha(kScoreGold, static_cast<std::uint8_t>(200 * flash_strength(world)));
    glow.end_color = with_alpha(kAmber, 0);
    glow.additive = true;
    add_part(world, root, "Glow", 1, glow);

    // The pay: a few coins that hop up and fall away.
    engine::ParticleSystem::Def coins = one_shot(6);
    coins.sprite = "sprites/ui/coin_icon.svg";
    coins.direction = 90;
    coins.spread = 70;
    coins.speed_min = 2.2f;
    coins.speed_max = 3.2f;
    coins.gravity = {0, -7};
    coins.lifetime_min = 0.7f;
    coins.lifetime_max = 1.0f;
    coins.start_size = 0.26f;
    coins.end_size = 0.18f;
    coins.start_color = kWhite;
    coins.end_color = with_alpha(kWhite, 0);
    add_part(world, root, "Coins", 3, coins);
    return root;
  };
}

}  // namespace po::scenes
