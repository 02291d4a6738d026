#include "gameplay/RotatorCsr.h"

#include <array>
#include <utility>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace po {

namespace {
// How far the drift objects lean toward the turning side, world units from the centre.
constexpr float kDriftTargetX = 0.5f;
// Their speeds, world units per second: the far layers move slower than the near ones.
constexpr float kSpeedP4 = 0.05f;
constexpr float kSpeedP3 = 0.08f;
constexpr float kSpeedP2 = 0.13f;
constexpr float kSpeedP1 = 0.2f;
}  // namespace

void RotatorCsr::on_frame() {
  if (block)
    return;

  const engine::Input& input = world().input();
  if (input.key_went_down(engine::Key::Left))
    steer(-1);
  // Checked second, so both arrows in one frame leave +1.
  if (input.key_went_down(engine::Key::Right))
    steer(1);

  const float dt = static_cast<float>(world().delta_time());
  if (!stop)
    object().rotate(dt * rotateSpeed * static_cast<float>(state));

  // The drift follows the direction alone, so it runs before the first input too.
  if (state == -1)
    drift(-kDriftTargetX);
  if (state == 1)
    drift(kDriftTargetX);
}

void RotatorCsr::steer(int direction) {
  const bool turns = !block && (stop || direction != state);
  state = direction;
  stop = false;
  if (turns) {
    for (const auto& listener : turned) listener();
  }
}

void RotatorCsr::on_after_frame() {
  // Reported even while blocked: the death's own stop is a change worth seeing in the log.
  if (state == reported_state_ && stop == reported_stop_)
    return;
  reported_state_ = state;
  reported_stop_ = stop;
  if (world().events_enabled())
    world().emit("steer", {{"state", state}, {"stop", stop}});
}

void RotatorCsr::drift(float target_x) const {
  const float dt = static_cast<float>(world().delta_time());
  const std::array<std::pair<engine::Object*, float>, 4> layers{
      {{p4, kSpeedP4}, {p3, kSpeedP3}, {p2, kSpeedP2}, {p1, kSpeedP1}}};
  for (const auto& [layer, speed] : layers) {
    if (!layer)
      continue;
    const engine::Vec2 at = layer->world_position();
    layer->set_world_position(engine::move_towards(at, {target_x, at.y}, dt * speed));
  }
}

}  // namespace po
