#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/UiRect.h"

namespace engine {
class Animator;
class Object;
class UiText;
}  // namespace engine

namespace po {

class WhellLogic;

// What a label says of the next free spin: the time left as H:MM:SS, read from the stored
// `dataSpin` and refreshed every frame, or `ready` once a free spin (or a re-spin owed from an
// earlier launch) is on offer. Under the
// start screen's wheel button it is always there; in place of the wheel's spin button it shows
// only while nothing else stands there.
class WheelCountdown : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  bool on_offer() const { return on_offer_; }

  // Scene data, set in scene assembly.
  engine::UiText* label = nullptr;  // null: nothing is shown
  std::string ready;                // translated; empty: nothing shown while a spin is on offer
  std::string waiting = "{0}";      // translated; {0} is the time left
  // Nothing is shown while any of these is active (the buttons that stand in the same place).
  std::vector<engine::Object*> hide_while;
  const WhellLogic* wheel = nullptr;  // nothing is shown while it turns
  // Its flag "on" follows the offer (a button's BeatPulse); null: none.
  engine::Animator* offer = nullptr;
  // The ready text shimmers from gold to cream and bobs gently.
  bool shimmer = false;

 private:
  void refresh();

  // Runtime state.
  engine::UiRect rest_{};
  engine::Color colour_{};
  float age_ = 0;
  bool on_offer_ = false;
  bool told_ = false;  // `offer` has been set once
};

}  // namespace po
