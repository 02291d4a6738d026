#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
class SpriteRenderer;
}  // namespace engine

namespace po {

class WhellLogic;

// The lights on the wheel's rim that tell a spin is on offer (the wheel's `whell`): two sets of
// bulbs lit in turn, chasing fast while the wheel turns and at an easy pace while it waits, and
// a glow behind the wheel that breathes with them. Hidden with their object when the offer
// ends. Looks only: the cosmetic clock is game time, so a run shows the same lights every time.
class WheelLights : public engine::Behaviour {
 public:
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  // Seconds each set stays lit.
  static constexpr float kIdleStep = 0.4f;
  static constexpr float kTurningStep = 0.08f;

  // Scene data, set in scene assembly; each may be null.
  engine::Object* lights_a = nullptr;
  engine::Object* lights_b = nullptr;
  engine::SpriteRenderer* glow = nullptr;
  const WhellLogic* wheel = nullptr;  // the chase quickens while it turns

 private:
  void show(bool first);

  // Runtime state.
  float since_step_ = 0;
  float age_ = 0;
  bool first_lit_ = true;
};

}  // namespace po
