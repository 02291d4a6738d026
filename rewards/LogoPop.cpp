#include "rewards/LogoPop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Object.h"
#include "engine/UiElement.h"
#include "engine/World.h"

namespace po {

void LogoPop::on_started() {
  element_ = object().get<engine::UiElement>();
  if (element_)
    base_ = element_->rect;
  age_ = seconds;
}

void LogoPop::on_frame() {
  if (!element_ || age_ >= seconds)
    return;
  age_ += static_cast<float>(world().delta_time());
  pose();
}

void LogoPop::pop() {
  if (!element_)
    return;
  age_ = 0;
  pose();
}

void LogoPop::pose() {
  const float t = std::clamp(age_ / seconds, 0.0f, 1.0f);
  // A damped bounce from the swell down to the resting size: one dip below it, then still.
  const float scale =
      1 + (swell - 1) * (1 - t) * std::cos(3 * std::numbers::pi_v<float> * t * 0.5f);
  element_->rect.width = base_.width * scale;
  element_->rect.height = base_.height * scale;
}

}  // namespace po
