#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
class UiButton;
class UiText;
}  // namespace engine

namespace po {

class AddMoneyEfect;

// The timed gift, on the start scene's gift button: 150 coins through the reward popup, then a
// wait that doubles with every gift taken (5, 10, 20, ... 640 minutes, then 720 for good). The
// ready moment is stored under `data`, the wait it began under `datacof`, so the wait goes on
// across launches; taking the gift schedules a reminder for the moment it is ready again.
//
// The wait starts when the popup's coins are collected rather than when the popup opens: a game
// closed with the popup still up has paid nothing and stored nothing, so the gift is still
// there at the next launch, never lost.
//
// The button's object carries the button, an Animator whose flag `kReadyFlag` is on while the
// gift can be taken (the button's looks follow it), and, as its first child, the label that
// shows "Ready" or the time left as H:MM:SS. Taking it logs `gift {coins, next_ready}`.
class GtftLogic : public engine::Behaviour {
 public:
  static constexpr char kReadyFlag[] = "ready";

  void on_started() override;
  // Once the popup is collected: the wait begins. While the gift waits: the time left, and
  // "Ready" from the first frame at or after the stored moment.
  void on_frame() override;

  // Takes the gift: shows the popup with 150 coins; once they are collected (at once without a
  // popup) it stores the next wait and its moment and schedules the reminder. Does nothing
  // while the popup is up or the gift waits, so one ready period pays once however many clicks
  // reach it.
  void Click();

  // Scene data, set in scene assembly.
  AddMoneyEfect* addMoneyEfect = nullptr;    // null: the gift is taken without a popup
  engine::Object* giftGO = nullptr;          // the popup's object
  engine::AudioSource* giftSound = nullptr;  // played when the gift is taken; may be null

  // Set by the code.
  bool timerPr = false;  // the gift waits and the countdown runs
  float timeCof = 5;     // minutes: the first wait
  float timeFactor = 2;  // each later wait is the one before times this
  float maxTime = 720;   // minutes: the longest wait

 private:
  // The gift was collected: the next wait, its moment and the reminder are stored.
  void begin_wait();
  // Shows the stored state: ready (the label reads "Ready", the button takes presses, the
  // animation runs) or waiting (the button greys, the animation rests).
  void prover();
  // The label shows the time left until the stored moment.
  void show_time_left();
  // A stored moment further ahead than any wait the game sets (the machine's clock was put
  // back) is brought back to the stored wait from now, so the player is never locked out.
  void hold_within_wait();

  // Found when this starts.
  engine::UiButton* button_ = nullptr;
  engine::UiText* label_ = nullptr;
  // Runtime state: the popup shows the gift and its coins are not collected yet.
  bool collecting_ = false;
};

}  // namespace po
