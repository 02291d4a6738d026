#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// Turns the rotor that carries the head about its pivot, and drifts the four background
// objects toward the side the rotor turns to. It stands still until the first steering input
// of a run; from then on it turns without pause and inputs only choose the direction.
//
// Steering writes `state` and `stop` directly: the arrow keys here, the steering buttons
// (ButRot, ButScr) from their press handlers.
class RotatorCsr : public engine::Behaviour {
 public:
  void on_frame() override;
  // Reports a change of direction or of stop to the event log, after every writer of the frame
  // (keys here, buttons in the input phase) has had its turn.
  void on_after_frame() override;

  // Scene data: turning speed, degrees per second.
  float rotateSpeed = 0;
  // Written by the steering inputs and by the head at its death.
  bool stop = true;
  // +1 counter-clockwise on screen, -1 clockwise, 0 no direction (nothing drifts).
  int state = 1;
  // Set at the head's death and never cleared within the scene: the rotor then neither turns,
  // nor drifts, nor reads keys.
  bool block = false;
  // Scene data: the drift objects, in the order they are moved; any may be null.
  engine::Object* p4 = nullptr;
  engine::Object* p3 = nullptr;
  engine::Object* p2 = nullptr;
  engine::Object* p1 = nullptr;

 private:
  void drift(float target_x) const;

  // The last values reported to the event log; a run starts from the created values.
  int reported_state_ = 1;
  bool reported_stop_ = true;
};

}  // namespace po
