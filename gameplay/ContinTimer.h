#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace engine {
class Animator;
class AudioSource;
class UiText;
}  // namespace engine

namespace po {

class ClearT;
class GetRezult;

// The countdown of the continue panel. It sits on the panel's own object, so hiding the panel
// (the continue button does) ends the countdown; left alone, the panel stores the run's result
// and opens the after-run scene 11 s after it was shown.
class ContinTimer : public engine::Behaviour {
 public:
  // Seconds from the panel opening to the countdown starting, and of the countdown itself.
  static constexpr double kLeadSeconds = 1;
  static constexpr double kCountdownSeconds = 10;
  // The flag switched on in `head` and `tm` when the countdown starts.
  static constexpr const char* kOnParameter = "on";

  // The panel starts hidden, so its first showing comes as the started hook and every later
  // one as became-active; both open the panel.
  void on_started() override;
  void on_became_active() override;

  // Scene data, all set in scene assembly; only getRezult and clearT are required.
  GetRezult* getRezult = nullptr;
  ClearT* clearT = nullptr;
  engine::UiText* last = nullptr;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* timeS = nullptr;
  engine::Animator* head = nullptr;
  engine::Animator* tm = nullptr;

 private:
  void open_panel();
  engine::Sequence GoRestartScenes(GetRezult* getRezults, ClearT* clearTs);
};

}  // namespace po
