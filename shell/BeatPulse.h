#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/UiGroup.h"

namespace engine {
class UiImage;
}  // namespace engine

namespace po {

// A heartbeat for a piece of UI: while the flag `parameter` of the Animator on its own object
// is on, the UI swells at every beat and settles again (a quick swell in the first third of
// each beat, then rest), and a halo behind it, if any, glows with the beat; off, everything
// rests as the scene made it. The pulse follows the flag from the start and again each time
// the object is shown. A button's own rectangle, where it can be pressed, never moves. Looks
// only.
class BeatPulse : public engine::Behaviour {
 public:
  void on_created() override;
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  bool beating() const { return beating_; }

  // Scene data.
  std::string parameter = "on";
  float beat_seconds = 1;
  float swell = 0.16f;
  // The UI on the children swells too, about the centre of the object's first piece (a buy
  // button's plate with its price and coin); otherwise only the UI on the object itself.
  bool with_children = false;
  // Behind the UI, on a child object; null: no halo. Its tint's opacity follows the beat.
  engine::UiImage* halo = nullptr;

 private:
  // Listens to the Animator on this object, once; it may be added after the pulse.
  void subscribe();
  // Takes the flag's state: a change starts a beat afresh or rests.
  void follow(bool on);
  void pose(float scale, float glow) const;

  engine::UiGroup pieces_;
  bool subscribed_ = false;
  bool beating_ = false;
  float age_ = 0;
};

}  // namespace po
