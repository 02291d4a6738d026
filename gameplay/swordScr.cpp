#include "gameplay/swordScr.h"

#include "engine/World.h"

namespace po {

namespace {
// Degrees per second, drawn anew each frame; faster than the other spinners.
constexpr int kMinRate = 150;
constexpr int kMaxRate = 249;
}  // namespace

void swordScr::on_created() {
  x = draw_spin_direction(world().random());
  fall_rate_.draw(object(), world().random());
}

void swordScr::on_started() {
  fall_rate_.apply_pending(object());
}

void swordScr::on_frame() {
  spin(object(), world().delta_time(), world().random().range(kMinRate, kMaxRate), x);
}

}  // namespace po
