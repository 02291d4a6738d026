#pragma once

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiElement;
}

namespace po {

// A bar that grows (or shrinks) to its new length instead of jumping: whenever someone sets a
// new rectangle on the first UI element of its object, it slides there from the rectangle it
// showed. The writer never waits for it: the rectangle it set is where the bar ends up. Looks
// only.
class MeterEase : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  // Scene data.
  float seconds = 0.5f;

 private:
  engine::UiElement* bar_ = nullptr;  // null until started
  engine::UiRect from_;
  engine::UiRect target_;
  engine::UiRect written_;  // what this wrote last: anything else is a new target
  float age_ = 1e9f;
  bool primed_ = false;  // the first frame's rectangle is taken as it is
};

}  // namespace po
