#pragma once

#include "engine/Behaviour.h"

namespace po {

// A test aid: the R key loads the current scene again. Only a keyboard can press it.
class Reset : public engine::Behaviour {
 public:
  void on_frame() override;
};

}  // namespace po
