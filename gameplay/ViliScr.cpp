#include "gameplay/ViliScr.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
constexpr int kMinRate = 50;
constexpr int kMaxRate = 149;
constexpr float kSizeA = 0.21f;
constexpr float kSizeB = 0.2f;
constexpr float kFullSize = 0.3f;
constexpr double kPulseSeconds = 0.2;
}  // namespace

void ViliScr::on_created() {
  x = draw_spin_direction(world().random());
}

void ViliScr::on_started() {
  start_sequence(Rand());
}

void ViliScr::on_frame() {
  spin(object(), world().delta_time(), world().random().range(kMinRate, kMaxRate), x);
}

engine::Sequence ViliScr::Rand() {
  co_await engine::wait_seconds(world().random().range(1, 2));
  // A throb of a, b, a, b, a, each held for one pulse.
  for (int i = 0; i < 5; ++i) {
    set_size(object(), i % 2 == 0 ? kSizeA : kSizeB);
    co_await engine::wait_seconds(kPulseSeconds);
  }
  set_size(object(), kFullSize);
}

}  // namespace po
