#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiElement;
}

namespace po {

// A heartbeat for a piece of UI: once the flag `parameter` of the Animator on its own object is
// switched on, the UI on the object swells at every beat and settles again, until the object is
// hidden. Looks only.
class BeatPulse : public engine::Behaviour {
 public:
  void on_created() override;
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  // Scene data.
  std::string parameter = "on";
  float beat_seconds = 1;  // one beat per second of the countdown
  float swell = 0.16f;

 private:
  // Listens to the Animator on this object, once; it may be added after the pulse.
  void subscribe();
  void rest();

  std::vector<std::pair<engine::UiElement*, engine::UiRect>> pieces_;
  bool subscribed_ = false;
  bool beating_ = false;
  float age_ = 0;
};

}  // namespace po
