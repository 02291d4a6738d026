#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace engine {
class AudioSource;
class Object;
class UiText;
}  // namespace engine

namespace po {

class AddMoneyEfect;

// The moment between the wheel's stop and its reward popup: the sector under the pointer
// flashes and its prize swells, with a chime, so the player sees where the wheel landed; then
// the popup opens. It is the wheel's `giftGO`: shown at the stop, it stays shown until the
// popup has been collected, and then hides itself.
//
// Nothing under it can be pressed meanwhile, and a tap, Enter, Space, the pad's south button or
// the back key skip straight to the popup, so the prize can never be left behind by leaving the
// scene.
class PrizeReveal : public engine::Behaviour {
 public:
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  // Opens the popup now (a tap, the back key, or the reveal's end).
  void open_popup();
  bool revealing() const { return revealing_; }

  // Seconds the sector flashes before the popup opens.
  static constexpr double kSeconds = 1.0;

  // Scene data, set in scene assembly; each may be null.
  AddMoneyEfect* popup = nullptr;       // on a child of this object; its Coins name the prize
  engine::Object* highlight = nullptr;  // turns with the disc; put on the prize's sector
  std::vector<engine::UiText*> labels;  // the prize labels; the one showing the prize swells
  engine::AudioSource* chime = nullptr;

 private:
  engine::Sequence Reveal();
  // The flash over: the popup opens.
  void finish();
  void rest_label();

  // Runtime state.
  bool revealing_ = false;
  bool popup_seen_ = false;  // the popup has been open since this showing began
  engine::UiText* swelling_ = nullptr;
  float swelling_size_ = 0;
};

}  // namespace po
