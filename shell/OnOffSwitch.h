#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiImage;
}

namespace po {

// What the sound and vibration switches share: a button whose image shows the "on" or "off"
// text stored under the key `prefs`, and a press (Ssw) that turns one into the other. A stored
// text that is neither is left alone, and so is the image the scene gave the button. Each
// change logs `switch {name, on}` with the key as the name, and the image pops.
class OnOffSwitch : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  // Bound to the switch button's click.
  void Ssw();

  // Scene data.
  std::string onSprite;
  std::string offSprite;
  std::string prefs;  // the preference key: "sound" or "vibr"

 protected:
  // A press has stored `on`; what the switch does besides its text and image.
  virtual void switched(bool on) = 0;

 private:
  void show(bool on);

  // Found when this starts: the image on the switch's own object.
  engine::UiImage* image_ = nullptr;
  engine::UiRect rest_;  // the image's rectangle as the scene made it
  float pop_ = 0;        // seconds left of the press's pop
};

}  // namespace po
