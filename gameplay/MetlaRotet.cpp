#include "gameplay/MetlaRotet.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
// Degrees per second, drawn anew each frame, so the turn never looks mechanical.
constexpr int kMinRate = 50;
constexpr int kMaxRate = 149;
}  // namespace

void MetlaRotet::on_created() {
  x = draw_spin_direction(world().random());
}

void MetlaRotet::on_frame() {
  spin(object(), world().delta_time(), world().random().range(kMinRate, kMaxRate), x);
}

}  // namespace po
