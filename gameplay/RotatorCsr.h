#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// Turns the rotor that carries the head about its pivot, and drifts the four background
// objects toward the side the rotor turns to. It stands still until the first steering input
// of a run; from then on it turns without pause and inputs only choose the direction.
//
// Every steering input goes through steer(): the arrow keys here, the steering buttons (ButRot,
// ButScr) from their press handlers. Only the head's death writes `stop` and `block` itself.
class RotatorCsr : public engine::Behaviour {
 public:
  void on_frame() override;
  // Reports a change of direction or of stop to the event log, after every writer of the frame
  // (keys here, buttons in the input phase) has had its turn.
  void on_after_frame() override;

  // Turns toward `direction` (+1 counter-clockwise, -1 clockwise) from now on, and starts a
  // stopped rotor. Writes without looking at `block`: while it is set, nothing shows.
  // Raises `turned` when this sets a stopped rotor off or changes its direction.
  void steer(int direction);

  // Scene data, set in scene assembly: the turning speed in degrees per second, and the drift
  // objects in the order they are moved (any may be null).
  float rotateSpeed = 0;
  engine::Object* p4 = nullptr;
  engine::Object* p3 = nullptr;
  engine::Object* p2 = nullptr;
  engine::Object* p1 = nullptr;
  // Scene data: called each time a steering input sets the rotor off or turns it the other
  // way (never while `block` is set), from whichever input it came.
  std::vector<std::function<void()>> turned;

  // Runtime state, public for the steering inputs (through steer()) and the head's death;
  // every play scene load starts it afresh.
  // True until the first steering input of a run, and again from the head's death.
  bool stop = true;
  // +1 counter-clockwise on screen, -1 clockwise, 0 no direction (nothing drifts).
  int state = 1;
  // Set at the head's death and never cleared within the scene: the rotor then neither turns,
  // nor drifts, nor reads keys.
  bool block = false;

 private:
  void drift(float target_x) const;

  // The last values reported to the event log; a run starts from the created values.
  int reported_state_ = 1;
  bool reported_stop_ = true;
};

}  // namespace po
