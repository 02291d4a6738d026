#include "gameplay/LampRandom.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
constexpr float kSizeA = 0.15f;
constexpr float kSizeB = 0.2f;
constexpr float kFullSize = 0.3f;
constexpr double kPulseSeconds = 0.2;
}  // namespace

void LampRandom::on_started() {
  start_sequence(Rand());
}

engine::Sequence LampRandom::Rand() {
  co_await engine::wait_seconds(world().random().range(1, 2));
  // A flicker of a, b, a, b, a, each held for one pulse.
  for (int i = 0; i < 5; ++i) {
    set_size(object(), i % 2 == 0 ? kSizeA : kSizeB);
    co_await engine::wait_seconds(kPulseSeconds);
  }
  set_size(object(), kFullSize);
}

}  // namespace po
