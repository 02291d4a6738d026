/*
 * Runs two clocks on frame time, one swapping the bulb sets and one driving the glow's alpha; both
 * restart at each showing, with the first set lit.
 */
#include "rewards/WheelLights.h"

#include <cmath>
#include <numbers>

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "rewards/WhellLogic.h"

namespace po {

void WheelLights::on_started() {
  on_became_active();
}

void WheelLights::on_became_active() {
  since_step_ = 0;
  age_ = 0;
  show(true);
}

void WheelLights::on_frame() {
  const float dt = static_cast<float>(world().delta_time());
  age_ += dt;
  since_step_ += dt;
  const float step = wheel && wheel->turning() ? kTurningStep : kIdleStep;
  if (since_step_ >= step) {
    // Keeping the remainder holds the pace steady. A long frame still swaps only once: 0.25 s at a
    // step of 0.08 leaves 0.01.
    since_step_ = std::fmod(since_step_, step);
    show(!first_lit_);
  }
  if (glow) {
    // A slow breath, 2.4 s long, between half and nearly full strength.
    const float breath = 0.5f + 0.5f * std::sin(age_ * 2 * std::numbers::pi_v<float> / 2.4f);
    // `breath` runs from 0 to 1, so alpha stays within 165 to 255 and fits the unsigned char.
    glow->tint.a = static_cast<unsigned char>(std::lround(165 + 90 * breath));
  }
}

void WheelLights::show(bool first) {
  first_lit_ = first;
  if (lights_a)
    lights_a->set_active(first);
  if (lights_b)
    lights_b->set_active(!first);
}

}  // namespace po
