#pragma once

#include <string>
#include <vector>

#include "engine/World.h"

namespace po::scenes {

// The heads a player can wear, in collection order: 0 is the pumpkin every player starts with,
// 9 and 18 are won by surviving 40 s and 80 s in one run, and the shop sells the rest in three
// tiers (1–8, 10–17, 19–26), each fancier than the one before.
inline constexpr int kHeadCount = 27;

// How long the game keeps a death effect before destroying it; every particle is gone by then.
inline constexpr double kDeathEffectSeconds = 1.5;

// The heads' pictures, "sprites/heads/head_NN.svg", in head order.
std::vector<std::string> head_sprites();

// What replaces each head when a hazard shatters it, in head order: a burst of chunks and sparks
// in that head's own colours, drawn over the play layer. The caller puts the copy at the head's
// position and turns it by a random angle, so no two deaths look alike.
std::vector<engine::Template> death_effect_templates();

}  // namespace po::scenes
