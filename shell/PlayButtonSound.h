#pragma once

#include "engine/Behaviour.h"

namespace po {

// On a button that clicks audibly: Play, bound to its click, plays the shared click of the
// first ButtonSound among the loaded objects. Without one (a scene built on its own) it is
// silent.
class PlayButtonSound : public engine::Behaviour {
 public:
  void Play();
};

}  // namespace po
