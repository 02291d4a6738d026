#include "gameplay/LampRandom.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
constexpr SizePulse kPulse{0.15f, 0.2f, 0.3f};
}  // namespace

void LampRandom::on_started() {
  start_sequence(Rand());
}

engine::Sequence LampRandom::Rand() {
  return pulse_then_grow(object(), world().random(), kPulse);
}

}  // namespace po
