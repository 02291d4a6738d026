#pragma once

#include <functional>

#include "engine/Behaviour.h"

namespace engine {

class UiButton;
class World;

// Marks an object as a layer of the UI that stands over the scene until closed (a panel, a
// screen). The back key closes the newest open one before it does anything else, so that
// backing out of a panel never leaves the scene under it. While one is open the keyboard focus
// stays among its own buttons, and returns to where it was when it closes.
class UiModal : public Behaviour {
 public:
  // Runs what closing means for this layer: `on_close` when set, otherwise hiding the object.
  void close();
  // Closes the newest active modal layer of the world; false when none is open.
  static bool close_top(World& world);

  // Set in scene assembly; may be empty.
  std::function<void()> on_close;
  // Set in scene assembly; may be null (the layer's first button in reading order): where the
  // focus goes when the layer opens.
  UiButton* default_focus = nullptr;
};

}  // namespace engine
