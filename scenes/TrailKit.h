#pragma once

#include "engine/World.h"

namespace po {
class AddMoney;
class CreateLine;
class RotatorCsr;
}  // namespace po

namespace po::scenes {

// The play scene's trail: CreateLine on the rotor, following a point that rides at the head's
// place, so the live trail draws the head's path under it. Every steering input that sets the
// rotor off or turns it round starts a fresh trail (the first one starts the first recording),
// so only an unbroken circle in one direction pays the bonus through `wallet`.
CreateLine& make_trail(engine::World& world, RotatorCsr& rotor, const engine::Object& head,
                       AddMoney* wallet);

// The flash of a completed circle: a ring of sparks, a warm glow and a few coins flying up, with
// the circle-bonus sound. Made at the head and removed by CreateLine after 2 s; every part ends
// well before.
engine::Template circle_efect();
// Its sound, for the play scene to load ahead.
inline constexpr char kCircleBonusSound[] = "sounds/circle_bonus.wav";

}  // namespace po::scenes
