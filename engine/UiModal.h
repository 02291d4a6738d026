#pragma once

#include <functional>

#include "engine/Behaviour.h"

namespace engine {

class World;

// Marks an object as a layer of the UI that stands over the scene until closed (a panel, a
// screen). The back key closes the newest open one before it does anything else, so that
// backing out of a panel never leaves the scene under it.
class UiModal : public Behaviour {
 public:
  // Runs what closing means for this layer: `on_close` when set, otherwise hiding the object.
  void close();
  // Closes the newest active modal layer of the world; false when none is open.
  static bool close_top(World& world);

  // Set in scene assembly; may be empty.
  std::function<void()> on_close;
};

}  // namespace engine
