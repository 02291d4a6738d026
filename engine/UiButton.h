#pragma once

#include <functional>
#include <vector>

#include "engine/UiElement.h"

namespace engine {

class UiSystem;

// Makes its rectangle a button: the UI system calls the pointer-down hooks of its object's
// behaviours when the pointer goes down on it, and the click hooks and `on_click` listeners
// when the pointer comes up still on it. A key or pad press of the focused button does both at
// once. The looks come from a UiImage or UiPanel on the same object.
class UiButton : public UiElement {
 public:
  // True from the pointer going down on this button until it comes up.
  bool held() const { return held_; }
  // True while this button has the keyboard focus and its ring is showing.
  bool focus_ring_shown() const { return focus_ring_shown_; }

  // Scene data.
  bool interactable = true;
  // False for buttons that only catch presses (a veil over the screen, a drag surface): the
  // keyboard and the pad never land on them.
  bool focusable = true;
  std::vector<std::function<void()>> on_click;  // wired in scene assembly; called in order

 private:
  friend class UiSystem;

  // Runtime state, written by the UI system only.
  bool held_ = false;
  bool focus_ring_shown_ = false;
};

}  // namespace engine
