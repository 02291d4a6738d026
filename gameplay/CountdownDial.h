#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Sequence.h"

namespace engine {
class UiPanel;
class UiText;
}  // namespace engine

namespace po {

// The countdown of the continue panel: a number counting the seconds down inside a ring of dots
// that go out one by one, from the last of `ticks` back to the first. It stands full until the flag
// `parameter` of the Animator on its own object is switched on, then counts in game time. The count
// belongs to the dial's object, so hiding the panel ends it; showing the panel again starts it
// full.
class CountdownDial : public engine::Behaviour {
 public:
  void on_created() override;
  void on_started() override;
  void on_became_active() override;

  // The whole seconds shown now (from `seconds` down to 0).
  int shown() const { return shown_; }
  // How many ring dots are lit now.
  int lit_ticks() const { return lit_; }

  // Scene data.
  std::string parameter = "on";
  double seconds = 10;
  engine::UiText* number = nullptr;
  std::vector<engine::UiPanel*> ticks;
  engine::Color lit_colour{255, 150, 40, 255};
  engine::Color dim_colour{70, 42, 120, 200};
  // The number swells by this much at each new second and settles in `beat_seconds`.
  float beat_swell = 0.3f;
  float beat_seconds = 0.3f;

 private:
  // Listens to the Animator on this object, once; it may be added after the dial.
  void subscribe();
  void reset();
  // Shows `remaining` seconds; `since_beat` is the time since the shown number changed.
  void show(double remaining, double since_beat);
  engine::Sequence count_down();

  bool subscribed_ = false;
  float base_font_size_ = 0;  // the number's size as the scene made it; 0 until known
  int shown_ = 0;
  int lit_ = 0;
};

}  // namespace po
