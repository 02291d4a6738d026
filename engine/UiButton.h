#pragma once

#include <functional>
#include <vector>

#include "engine/UiElement.h"

namespace engine {

class UiSystem;

// Makes its rectangle a button: the UI system calls the pointer-down hooks of its object's
// behaviours when the pointer goes down on it, and the click hooks and `on_click` listeners
// when the pointer comes up still on it. The looks come from a UiImage or UiPanel on the same
// object.
class UiButton : public UiElement {
 public:
  // True from the pointer going down on this button until it comes up.
  bool held() const { return held_; }

  // Scene data.
  bool interactable = true;
  std::vector<std::function<void()>> on_click;  // wired in scene assembly; called in order

 private:
  friend class UiSystem;

  // Runtime state.
  bool held_ = false;
};

}  // namespace engine
