#pragma once

#include <vector>

#include "engine/World.h"

namespace po::scenes {

// Everything that falls in the play scene, in the spawner's order: the four pickups (0 coin,
// 1 bomb, 2 star, 3 snowflake), then the nine hazards, one per 20-second wave, from the gentlest
// (index 4, the tombstone) to the deadliest (index 12, the staff):
//   4 Tombstone  5 Lantern  6 Skull  7 Broom  8 Cauldron  9 Pitchfork  10 Sword  11 Bow  12 Staff
//
// Each recipe builds its object at the origin, unturned: a root named after its kind, tagged for
// the head's collision handling, with a sprite, a dynamic RigidBody and one trigger collider
// following the artwork. Everything that falls is a trigger, so falling things pass through each
// other and only the head's contacts matter. The spawner puts the copy on its layer, in its lane,
// and gives it its start velocity.
inline constexpr int kEnemyTemplateCount = 13;
inline constexpr int kFirstWaveTemplate = 4;
std::vector<engine::Template> enemy_templates();

// The staff's fireball: FireBool, a RigidBody that waits out of the simulation until launched,
// and as first child an inactive particle trail.
engine::Template fireball_template();

}  // namespace po::scenes
