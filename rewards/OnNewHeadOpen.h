#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// The marker that announces a head opened during a run: when its object starts after such a
// run (`chHead` is 1), it shows the marker and clears `chHead`, so the news is told once.
class OnNewHeadOpen : public engine::Behaviour {
 public:
  void on_started() override;

  // Scene data: the marker, hidden in scene assembly; null only skips showing it.
  engine::Object* gameObject = nullptr;
};

}  // namespace po
