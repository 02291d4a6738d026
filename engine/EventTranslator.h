#pragma once

#include <array>
#include <cstdint>
#include <map>

#include <SDL.h>

#include "engine/Input.h"
#include "engine/Letterbox.h"
#include "engine/Math.h"

namespace engine {

// Where the window's coordinates land on the logical screen. Mouse events count window
// points, the renderer counts pixels, and on a hi-DPI display the two differ.
struct ScreenMapping {
  Letterbox letterbox;  // fitted to the renderer's output, in its pixels
  Vec2 window_size{Letterbox::kLogicalWidth, Letterbox::kLogicalHeight};  // in points
  Vec2 output_per_point{1, 1};  // renderer pixels per window point

  static ScreenMapping of(int window_width, int window_height, int output_width, int output_height);
  // A mouse position, in window points.
  Vec2 window_to_logical(Vec2 point) const;
  // A finger position, 0..1 across the window.
  Vec2 normalized_to_logical(Vec2 normalized) const;
};

// Turns SDL events into what the game reads from Input, plus the few things the window itself
// must act on (quit, focus, fullscreen, the pad's steering button). It holds the state that
// needs memory across events: which physical keys and pad controls hold each game key, and
// which device owns the one pointer.
//
// - Keys go by scancode, so they sit in the same place on every layout; repeats are dropped.
//   Several keys may hold one game key (an arrow and its letter): it is released only when the
//   last of them lets go.
// - The left mouse button and the first finger on the screen drive the pointer; whichever
//   went down first owns it until it goes up. Mouse events SDL made up from touches are
//   dropped, or each tap would press twice.
// - A pad's D-pad or left stick holds the arrows; its south, east and Start buttons hold the
//   pad keys, which the UI reads as press, back and start.
// - A phone's build (Def) takes the pointer from fingers only, and its back key is Escape.
class EventTranslator {
 public:
  // Every field has an initialiser; the defaults are the desktop's.
  struct Def {
    // Only fingers drive the pointer, as on a phone: the mouse's own events are dropped, and the
    // fingers SDL makes up from the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS) count as touches, so a
    // mouse plays exactly as one finger does, with no hovering.
    bool touch_only = false;
    // The system's back key (SDL_SCANCODE_AC_BACK: Android's back button or gesture) holds
    // Escape, the game's back. Off, it does nothing: on a desktop keyboard it is a browser key.
    bool back_key = false;
  };

  EventTranslator() = default;
  explicit EventTranslator(const Def& def) : def_(def) {}

  // The left stick holds a direction past kStickPress and lets go under kStickRelease, so a
  // stick resting near the threshold does not chatter.
  static constexpr float kStickPress = 0.5f;
  static constexpr float kStickRelease = 0.3f;

  // Clears what was true for one frame only. Call before the frame's first event.
  void begin_frame();
  void translate(const SDL_Event& event, Input& input, const ScreenMapping& screen);

  // The player closed the window (or the system asked the game to quit).
  bool quit_requested() const { return quit_requested_; }
  // False from losing focus or being minimised until focus comes back or the window is restored.
  bool focused() const { return focused_; }
  // F11 or Alt+Enter this frame (an even number of presses cancels out).
  bool fullscreen_toggle_requested() const { return fullscreen_toggle_; }

 private:
  enum class PointerOwner { None, Mouse, Finger };
  struct Pad {
    bool dpad_left = false;
    bool dpad_right = false;
    bool dpad_up = false;
    bool dpad_down = false;
    bool south = false;
    bool east = false;
    bool start = false;
    int stick = 0;    // -1 left, 0 centred, 1 right, with the hysteresis above
    int stick_y = 0;  // -1 up, 0 centred, 1 down, likewise
  };

  void translate_key(const SDL_KeyboardEvent& key, bool down, Input& input);
  void translate_pad_button(const SDL_ControllerButtonEvent& button, bool down, Input& input);
  void translate_pad_axis(const SDL_ControllerAxisEvent& axis, Input& input);
  void update_pad_keys(Input& input);
  void hold(Input& input, Key key, std::uint32_t source, bool down);
  void release_all_keys(Input& input);

  // Bit i: the i-th keyboard binding holds the key; kPadSource: a pad does.
  std::array<std::uint32_t, static_cast<std::size_t>(Key::Count)> held_by_{};
  // Pads that moved a control since they were plugged in, by SDL instance id.
  std::map<SDL_JoystickID, Pad> pads_;

  PointerOwner pointer_owner_ = PointerOwner::None;
  SDL_TouchID finger_touch_ = 0;  // with finger_id_, the finger that owns the pointer
  SDL_FingerID finger_id_ = 0;

  Def def_;

  bool quit_requested_ = false;
  bool focused_ = true;
  // This frame only.
  bool fullscreen_toggle_ = false;
};

}  // namespace engine
