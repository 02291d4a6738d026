/*
 * Draws the spin direction once at creation and a new rate every frame, while the sequence started
 * in on_started changes the object's size alongside the spin.
 */
#include "gameplay/ViliScr.h"

#include "engine/World.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
constexpr int kMinRate = 50;
constexpr int kMaxRate = 149;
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
  return pulse_then_grow(object(), world().random(), kPulse);
}

}  // namespace po
