#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

class GetRezult;
class RotatorCsr;

// The steering button: each press reverses the rotor's direction and starts a stopped rotor.
// From a rotor without direction, the half of the screen pressed picks the side (left half:
// clockwise). After the head's death (`butrteig`) a press no longer steers and leads to the
// end-of-run choice instead.
class ButRot : public engine::Behaviour {
 public:
  // The press, when the pointer goes down on the button.
  void on_pointer_down() override;
  // Release and click do nothing; the press does it all.
  void clic() {}

 private:
  // What a press does once the head has died: offer the continue (the panel) when the continue
  // advertisement is ready, the run has not had its offer and it lasted 20 s or more;
  // otherwise store the result and open the after-run scene. Either way the button hides
  // itself, so a death is answered by exactly one press.
  void end_of_run_choice();
  void raise_move_event();

 public:
  // Scene data, set in scene assembly: the rotor it steers, and for the end of a run the result
  // saver and the continue panel. The panel opens only once the continue advertisement is
  // wired (until then no advertisement is ever ready, and every run ends in the after-run
  // scene).
  RotatorCsr* rotatorCsr = nullptr;
  GetRezult* getRezult = nullptr;
  engine::Object* contine = nullptr;
  // Scene data: called at every direction change this button makes; the play scene wires no
  // listener yet.
  std::vector<std::function<void()>> MoveEvent;

  // Runtime state: false during play; set when the head dies, and from then on a press ends
  // the run instead of steering.
  bool butrteig = false;

 private:
  // Lets a press change the direction once only; false between presses.
  bool pr = false;
};

}  // namespace po
