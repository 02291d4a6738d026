#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/System.h"
#include "engine/World.h"

namespace engine {

class UiButton;
class UiFocusRules;
class UiModal;

// Turns the pointer, the keyboard and the gamepad into button presses, in the frame's input
// phase.
//
// The pointer going down picks the top-most active, interactable button under it (highest
// order; the latest created among equals) and calls its object's pointer-down hooks; coming up
// on that same button calls the object's click hooks, then the button's listeners. Coming up
// anywhere else cancels. Independently of buttons, the pointer going down also notes the
// top-most active UI element of any kind under it (by the same rule, which is also the drawing
// order); when the pointer comes up, wherever that is, that element's object hears the drag-end
// hooks, after any click.
//
// The keyboard and the pad move a focus over the buttons, so every screen works without a
// pointer:
// - The focus order is every active, interactable, focusable button in reading order (top to
//   bottom by centre, buttons whose centres lie within kRowTolerance of a row's first on one
//   row, left to right), limited to the newest open modal layer while one is open. When that
//   layer closes, the focus returns to where it was before it opened. A scene built again in
//   place by a press of the focus keys (the settings screen after a language change) keeps the
//   focus on its button of the same name.
// - Tab moves forward, Shift+Tab back, both wrapping round; the arrows (and so the pad's D-pad
//   and stick) do the same, Up and Left back, except in a scene whose UiFocusRules says its
//   arrows steer, where only an open modal layer lets them move the focus.
// - Enter, Space and the pad's south button press the focused button: its pointer-down hooks,
//   then its click hooks and listeners, at once. While the ring is hidden they press the
//   screen's default focus (the modal layer's or the scene's, else the first in order).
// - The pad's Start presses the scene's start button while no modal layer is open.
// - The back keys (Escape, the pad's east button) are the scene's own business (the modal
//   layer closes first), not this system's.
// The ring around the focused button shows only once the player uses a focus key: on a
// screen whose arrows move the focus any of the keys above, elsewhere Tab only. A pointer press
// hides it again, as does entering a scene whose arrows steer; it otherwise stays on from one
// screen to the next, since a player who uses the keys keeps using them.
class UiSystem : public System {
 public:
  // Centres closer than this in height (logical pixels) count as one row of the focus order.
  static constexpr float kRowTolerance = 16;

  void input_phase(World& world) override;

  // The centre of the rectangle of the first active UI element (its button, when it has one)
  // on the first active object of that name; nothing when there is none. Input scripts press
  // buttons by name through this.
  static std::optional<Vec2> centre_of(World& world, std::string_view object_name);
  // Whether a point of the screen is on an active button, interactable or not, so that game
  // code can leave taps on the UI alone.
  static bool pointer_over_ui(World& world, Vec2 screen_point);
  // The buttons the focus can land on, in focus order, within `layer`'s object and its
  // descendants (the whole world when null).
  static std::vector<UiButton*> focus_order(World& world, const UiModal* layer = nullptr);

  // The focused button, whether or not its ring shows; null when there is none yet.
  UiButton* focused() const { return focus_.get(); }
  bool focus_ring_shown() const { return ring_shown_; }

 private:
  // A button or modal layer held across frames: resolves to null once its object is gone or
  // the behaviour removed. The address is only compared, never followed without the object.
  template <class T>
  struct Ref {
    ObjectHandle object;
    const Behaviour* behaviour = nullptr;
    static Ref of(T* b);
    T* get() const;
  };
  struct OpenLayer {
    Ref<UiModal> layer;
    Ref<UiButton> focus_before;  // where the focus was when the layer opened
  };

  void press(World& world, Vec2 at);
  void release(Vec2 at);
  void press_button(World& world, Vec2 at);
  void release_button(Vec2 at);
  void end_drag(Vec2 at);

  void update_focus(World& world);
  // True when another scene's rules came since the last call (or the scene was built again).
  bool follow_scene_and_layers(World& world);
  // What Enter presses with the ring hidden, and where the focus lands when it has none.
  UiButton* default_focus(const std::vector<UiButton*>& order) const;
  static void press_and_click(UiButton& button);
  static void click(UiButton& button);
  void show_ring_on(UiButton* button);

  // Runtime state: the button the pointer went down on, until it comes up.
  Ref<UiButton> pressed_;
  // Runtime state: the object of the UI element the pointer went down on, and where, until it
  // comes up; empty when the press met no UI.
  ObjectHandle dragged_object_;
  Vec2 drag_from_;

  // Runtime state of the focus, kept across scene loads.
  Ref<UiButton> focus_;
  // The focused button's object name as the focus keys last left it, with the scene and the
  // count of scene loads then, so a reload of that same scene right after finds it again.
  std::string focus_name_;
  int focus_scene_ = -1;
  std::uint64_t focus_loads_ = 0;
  Ref<UiButton> ring_on_;  // the button whose ring flag is set, to clear it when it moves
  bool ring_shown_ = false;
  // The scene's rules as last seen: a change means another scene was loaded.
  Ref<UiFocusRules> rules_;
  // Open modal layers in the order they opened, the newest last.
  std::vector<OpenLayer> layers_;
};

}  // namespace engine
