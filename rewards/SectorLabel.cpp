/*
 * Works out the label's position afresh from the disc's world rotation at the start and after each
 * frame, so no error builds up.
 */
#include "rewards/SectorLabel.h"

#include <cmath>
#include <numbers>

#include "engine/Object.h"
#include "engine/UiElement.h"

namespace po {

void SectorLabel::on_started() {
  place();
}

void SectorLabel::on_after_frame() {
  place();
}

engine::Vec2 SectorLabel::place_now() const {
  // With `angle` 60 and the disc at 30 the sum is 90 degrees, which puts the label straight above
  // the centre.
  const float turned = angle + (disc ? disc->world_rotation() : 0.0f);
  const float radians = turned * std::numbers::pi_v<float> / 180.0f;
  // Counter-clockwise on the screen, whose y grows downwards.
  return {centre.x + radius * std::cos(radians), centre.y - radius * std::sin(radians)};
}

void SectorLabel::place() {
  if (!label || !disc)
    return;
  const engine::Vec2 at = place_now();
  label->rect.x = at.x;
  label->rect.y = at.y;
}

}  // namespace po
