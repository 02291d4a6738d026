#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

class SphereScr;

// On the head: cuts the head's picture into its fragments once, ahead of any death, and hands
// every collision that begins on the head to the collision handler.
class TikvaScr : public engine::Behaviour {
 public:
  // Prepares the fragments with 5..9 extra cut points, so no two deaths break alike.
  void on_started() override;
  void on_collision_begin(engine::Object& other) override;

  // Scene data.
  SphereScr* sphereScr = nullptr;
};

}  // namespace po
