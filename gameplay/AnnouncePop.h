#pragma once

#include "engine/Behaviour.h"
#include "engine/UiGroup.h"

namespace engine {
class UiElement;
}

namespace po {

// The looks of an announcement: every piece of UI on its object and below grows in with a
// little overshoot, holds, then rises and fades just before the announcement goes. Only the
// looks: when the announcement goes is DestroyAnoncer's business.
class AnnouncePop : public engine::Behaviour {
 public:
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  // Scene data, seconds from the announcement showing.
  float grow_seconds = 0.28f;
  float fade_from = 1.0f;
  float fade_seconds = 0.3f;
  float rise_pixels = 24;  // how far it floats up while fading

 private:
  // Sets the looks for the current age.
  void pose();
  void apply(float scale, float alpha, float rise);

  // The UI as the scene made it, so every frame scales from the same base.
  engine::UiGroup pieces_;
  float age_ = 0;
};

}  // namespace po
