#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Math.h"

namespace engine {

// Keys by position on the keyboard (scancodes), so they work on any layout, and the gamepad's
// buttons the menus use. Shift only matters held, as the modifier of Shift+Tab. Their names in
// scripts are in engine/KeyNames.
enum class Key {
  Left,
  Right,
  Up,
  Down,
  Escape,
  R,
  Space,
  Return,
  Tab,
  Shift,
  PadSouth,  // A on most pads, Cross on others
  PadEast,   // B, Circle
  PadStart,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger (or the mouse, which counts as one finger) in screen coordinates: logical pixels
// of the 540×960 screen, origin at the top left, y pointing down.
struct Touch {
  int id = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

// What the player did this frame. The back ends (window events, input scripts) feed it between
// frames; game code only reads it.
class Input {
 public:
  static constexpr float kScreenWidth = Letterbox::kLogicalWidth;
  static constexpr float kScreenHeight = Letterbox::kLogicalHeight;

  // Reading, for game code.
  bool key_went_down(Key key) const { return went_down_[index(key)]; }
  bool key_held(Key key) const { return held_[index(key)]; }
  // The pointer: last known position, and whether it is down now.
  Vec2 pointer_position() const { return pointer_; }
  bool pointer_held() const { return pointer_down_; }
  bool pointer_went_down() const { return pointer_went_down_; }
  bool pointer_went_up() const { return pointer_went_up_; }
  // Touches currently on the screen, including one that ended this frame.
  const std::vector<Touch>& touches() const { return touches_; }

  // Feeding, for the back ends.
  void begin_frame();
  void press_key(Key key);
  void release_key(Key key);
  void pointer_down(Vec2 position);
  void pointer_move(Vec2 position);
  void pointer_up(Vec2 position);
  // When on, a pointer that comes and goes within one frame (a quick click on a touchpad) is
  // held until the next frame, as an input script's tap is, so a recorded run replays the same.
  void set_hold_quick_taps(bool on) { hold_quick_taps_ = on; }

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> went_down_{};
  Vec2 pointer_;
  bool pointer_down_ = false;
  bool pointer_went_down_ = false;
  bool pointer_went_up_ = false;
  std::vector<Touch> touches_;
  bool hold_quick_taps_ = false;
  std::optional<Vec2> held_release_;  // where a held quick tap lets go next frame
};

}  // namespace engine
