#pragma once

#include <optional>
#include <string_view>

#include "engine/Math.h"
#include "engine/System.h"
#include "engine/World.h"

namespace engine {

class UiButton;

// Turns the pointer into button presses, in the frame's input phase. The pointer going down
// picks the top-most active, interactable button under it (highest order; the latest created
// among equals) and calls its object's pointer-down hooks; coming up on that same button calls
// the object's click hooks, then the button's listeners. Coming up anywhere else cancels.
//
// Independently of buttons, the pointer going down also notes the top-most active UI element of
// any kind under it (by the same rule, which is also the drawing order); when the pointer comes
// up, wherever that is, that element's object hears the drag-end hooks, after any click.
class UiSystem : public System {
 public:
  void input_phase(World& world) override;

  // The centre of the rectangle of the first active UI element (its button, when it has one)
  // on the first active object of that name; nothing when there is none. Input scripts press
  // buttons by name through this.
  static std::optional<Vec2> centre_of(World& world, std::string_view object_name);
  // Whether a point of the screen is on an active button, interactable or not, so that game
  // code can leave taps on the UI alone.
  static bool pointer_over_ui(World& world, Vec2 screen_point);

 private:
  void press(World& world, Vec2 at);
  void release(Vec2 at);
  void press_button(World& world, Vec2 at);
  void release_button(Vec2 at);
  void end_drag(Vec2 at);
  // The button held down, while it still exists and is not removed; null otherwise.
  UiButton* pressed_button() const;

  // Runtime state: the button the pointer went down on, until it comes up.
  ObjectHandle pressed_object_;
  const Behaviour* pressed_ = nullptr;  // never dereferenced: only matched against the object's
  // Runtime state: the object of the UI element the pointer went down on, and where, until it
  // comes up; empty when the press met no UI.
  ObjectHandle dragged_object_;
  Vec2 drag_from_;
};

}  // namespace engine
