#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

namespace po {

// Added to the camera at the head's death: jitters it around where it stood for about two
// thirds of a second, then holds it exactly there until the scene ends. With screen shake off in
// the settings it leaves the camera alone.
class CameraShake : public engine::Behaviour {
 public:
  // Remembers where the camera stands now.
  void on_created() override;
  void on_frame() override;

  // The camera: the object carrying this.
  engine::Object* camTransforn = nullptr;
  // Remaining shake budget; runs down by `decreaseFactor` per second.
  float shakeDur = 1.0f;
  // Largest offset, world units.
  float shakeAmount = 0.02f;
  float decreaseFactor = 1.5f;
  // The camera's local position when the shake began.
  engine::Vec2 originPos;
};

}  // namespace po
