#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

class ButRot;

// The round button's look follows what a press does: while the head lives it shows the
// reverse icon; from the death on (ButRot's `butrteig`) it shows the "go on" icon, pulses,
// and its caption says to tap it. Looks only: the press itself stays ButRot's.
//
// The pulse is a BeatPulse on the button's object, switched by the Animator flag
// `kPulseFlag`. The death freezes the play area by making its bodies static while game time
// runs on, so the pulse keeps beating over the frozen scene.
class EndOfRunLook : public engine::Behaviour {
 public:
  static constexpr const char* kPulseFlag = "end_of_run";

  // The look as the flag stands when the button first shows.
  void on_started() override;
  // Collision hooks (where the head dies) run before this, so the look switches in the frame
  // of the death.
  void on_frame() override;

  // True while the end-of-run look is on.
  bool shown() const { return shown_; }

  // Scene data: the button whose flag it follows, its two icons, and the caption (an object
  // with a UiText, inactive while the head lives); the caption may be null.
  ButRot* butRot = nullptr;
  std::string steerSprite;
  std::string goOnSprite;
  engine::Object* caption = nullptr;

 private:
  void show(bool end_of_run);

  bool shown_ = false;
};

}  // namespace po
