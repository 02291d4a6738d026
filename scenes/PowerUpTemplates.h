#pragma once

#include "engine/Math.h"
#include "engine/World.h"

namespace po::scenes {

// The looks of the pickups and power-ups: bursts made where something is taken or blown up,
// the ice wall and the star glow. The bursts are one-shot particle systems (the caller places a
// copy, turns it at random and destroys it after 1.5 s, by which time every particle is gone).

// Where a coin is taken: small coins and gold glints flung out, and a bright ring.
engine::Template coin_burst_template();
// The bomb's explosion, where the bomb is taken and at every object it destroys: a jagged
// flash, embers, a shock ring and smoke.
engine::Template explosion_template();
// Has the world keep the explosions that go and make the next ones of them, renewed, instead of
// building each anew, and builds a bomb's worth ahead: a bomb makes up to a dozen in one frame.
// A scene that makes explosions calls it as it is built.
void keep_explosions(engine::World& world);
// Where a star is taken and where a hazard breaks on the star: a shower of golden glints.
engine::Template star_burst_template();
// Where a snowflake is taken: ice crystals and a cold ring.
engine::Template snow_burst_template();

// Where the ice wall stands: across the play area, clear above the orbit's top (the head's top
// edge reaches y = 0.58) by more than half the longest hazard, so nothing resting on it reaches
// the head.
inline constexpr engine::Vec2 kIceWallAt{0, 1.5f};
// The snowflake's ice wall: an icy translucent bar with frost rising off it (the particle
// system on the root, which the snowflake thins at the end) and IceWall, which holds up what
// falls onto it and shatters it into frozen shards as the wall melts away.
engine::Template ice_wall_template();

// Gives `head` its star glow as its first child (call before anything else adds children): a
// halo and a swarm of glints around it, inactive until the star runs.
engine::Object& add_star_glow(engine::World& world, engine::Object& head);

}  // namespace po::scenes
