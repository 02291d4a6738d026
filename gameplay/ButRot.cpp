#include "gameplay/ButRot.h"

#include <cassert>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/RotatorCsr.h"

namespace po {

namespace {
// Half the screen width in whole pixels; a press exactly on it counts as the left half.
constexpr int kHalfWidth = static_cast<int>(engine::Input::kScreenWidth) / 2;
}  // namespace

void ButRot::on_pointer_down() {
  // The sound plays on every press, also after the head's death.
  if (auto* sound = object().get<engine::AudioSource>())
    sound->play();

  if (butrteig) {
    end_of_run_choice();
    return;
  }

  assert(rotatorCsr && "ButRot needs its rotor");
  if (!rotatorCsr)
    return;

  // Each test reads the rotor's current state, and `pr` lets only the first that matches act,
  // so one press changes the direction exactly once.
  if (!pr && rotatorCsr->state == 0) {
    pr = true;
    const float x = world().input().pointer_position().x;
    rotatorCsr->state = x <= static_cast<float>(kHalfWidth) ? -1 : 1;
    raise_move_event();
  }
  if (!pr && rotatorCsr->state == -1) {
    pr = true;
    rotatorCsr->state = 1;
    raise_move_event();
  }
  if (!pr && rotatorCsr->state == 1) {
    pr = true;
    rotatorCsr->state = -1;
    raise_move_event();
  }
  pr = false;
  rotatorCsr->stop = false;
}

void ButRot::end_of_run_choice() {}

void ButRot::raise_move_event() {
  // By index: a listener may add listeners.
  for (std::size_t i = 0; i < MoveEvent.size(); ++i) {
    if (MoveEvent[i])
      MoveEvent[i]();
  }
}

}  // namespace po
