#pragma once

#include "engine/ParticleSystem.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace po::scenes {

// The pieces every particle effect of the game is made of.

// A single burst of `burst` particles in every direction that never repeats; the system holds
// exactly the burst.
engine::ParticleSystem::Def one_shot(int burst);

// Adds one part of an effect, drawn in front of the play: the first part goes on `root`
// itself, so the effect is found by its ParticleSystem; each later one on a child named
// `name`. A definition moved in keeps its sprite's name without a copy.
engine::ParticleSystem& add_part(engine::World& world, engine::Object& root, const char* name,
                                 int order, engine::ParticleSystem::Def def);

}  // namespace po::scenes
