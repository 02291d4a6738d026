/*
 * Hands its object, the world's random source and its own sizes to the shared pulse sequence.
 */
#include "gameplay/LampRandom.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

void LampRandom::on_started() {
  start_sequence(Rand());
}

engine::Sequence LampRandom::Rand() {
  return pulse_then_grow(object(), world().random(), kPulse);
}

}  // namespace po
