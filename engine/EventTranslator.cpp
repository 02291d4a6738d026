/*
 * Turns SDL events into key presses, releases and pointer moves on Input, with positions in
 * logical screen pixels. Keyboard and pads meet in hold, which keeps a bit mask of sources per
 * key, so that Input hears of the first press and the last release alone. Mouse and fingers share
 * one pointer, owned by whichever pressed first until it lifts. begin_frame belongs before the
 * frame's translate calls, since it clears the fullscreen toggle they set.
 */
#include "engine/EventTranslator.h"

namespace engine {

namespace {

struct Binding {
  SDL_Scancode scancode;
  Key key;
};

// The arrows and their WASD twins, by position. Alt+Enter is taken by fullscreen before this
// table is consulted.
constexpr std::array kBindings{
    Binding{SDL_SCANCODE_LEFT, Key::Left},       Binding{SDL_SCANCODE_A, Key::Left},
    Binding{SDL_SCANCODE_RIGHT, Key::Right},     Binding{SDL_SCANCODE_D, Key::Right},
    Binding{SDL_SCANCODE_UP, Key::Up},           Binding{SDL_SCANCODE_W, Key::Up},
    Binding{SDL_SCANCODE_DOWN, Key::Down},       Binding{SDL_SCANCODE_S, Key::Down},
    Binding{SDL_SCANCODE_ESCAPE, Key::Escape},   Binding{SDL_SCANCODE_R, Key::R},
    Binding{SDL_SCANCODE_SPACE, Key::Space},     Binding{SDL_SCANCODE_RETURN, Key::Return},
    Binding{SDL_SCANCODE_KP_ENTER, Key::Return}, Binding{SDL_SCANCODE_TAB, Key::Tab},
    Binding{SDL_SCANCODE_LSHIFT, Key::Shift},    Binding{SDL_SCANCODE_RSHIFT, Key::Shift},
    Binding{SDL_SCANCODE_AC_BACK, Key::Escape},
};
// Bits 0 to 16 belong to the table's 17 entries by index; all pads together share bit 31.
constexpr std::uint32_t kPadSource = 1u << 31;
static_assert(kBindings.size() < 31, "each binding needs its own bit below kPadSource");

std::size_t key_index(Key key) {
  return static_cast<std::size_t>(key);
}

}  // namespace

// A 540 by 960 window with a 1080 by 1920 output gets 2 output pixels per point on both axes. An
// empty window keeps the default sizes, which avoids dividing by zero.
ScreenMapping ScreenMapping::of(int window_width, int window_height, int output_width,
                                int output_height) {
  ScreenMapping m;
  m.letterbox = Letterbox::fit(output_width, output_height);
  if (window_width > 0 && window_height > 0) {
    m.window_size = {static_cast<float>(window_width), static_cast<float>(window_height)};
    m.output_per_point = {static_cast<float>(output_width) / window_width,
                          static_cast<float>(output_height) / window_height};
  }
  return m;
}

Vec2 ScreenMapping::window_to_logical(Vec2 point) const {
  return letterbox.to_logical({point.x * output_per_point.x, point.y * output_per_point.y});
}

// Takes fractions of the window, as SDL reports fingers: x 0.5 in a 540-point window is point 270,
// which then goes the same way as a mouse position.
Vec2 ScreenMapping::normalized_to_logical(Vec2 normalized) const {
  return window_to_logical({normalized.x * window_size.x, normalized.y * window_size.y});
}

// The quit request and the focus last across frames; the toggle counts for one.
void EventTranslator::begin_frame() {
  fullscreen_toggle_ = false;
}

void EventTranslator::translate(const SDL_Event& event, Input& input, const ScreenMapping& screen) {
  switch (event.type) {
    case SDL_QUIT:
      quit_requested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          focused_ = false;
          // Key-ups sent while we are away may never arrive; a key held over a focus change
          // must not stay held for ever.
          release_all_keys(input);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          focused_ = true;
          break;
        default:
          break;
      }
      break;

    case SDL_KEYDOWN:
    case SDL_KEYUP:
      translate_key(event.key, event.type == SDL_KEYDOWN, input);
      break;

    case SDL_MOUSEBUTTONDOWN:
      // SDL also sends mouse events made up from touches, marked SDL_TOUCH_MOUSEID; taking them
      // would press twice for one finger.
      if (def_.touch_only || event.button.which == SDL_TOUCH_MOUSEID ||
          event.button.button != SDL_BUTTON_LEFT)
        break;
      if (pointer_owner_ != PointerOwner::None)
        break;
      pointer_owner_ = PointerOwner::Mouse;
      input.pointer_down(screen.window_to_logical(
          {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      if (def_.touch_only || event.button.which == SDL_TOUCH_MOUSEID ||
          event.button.button != SDL_BUTTON_LEFT)
        break;
      // The release of a press that was ignored, because a finger held the pointer, must not lift
      // that finger.
      if (pointer_owner_ != PointerOwner::Mouse)
        break;
      pointer_owner_ = PointerOwner::None;
      input.pointer_up(screen.window_to_logical(
          {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      // A hovering mouse still moves the pointer, unless a finger holds it.
      if (def_.touch_only || event.motion.which == SDL_TOUCH_MOUSEID ||
          pointer_owner_ == PointerOwner::Finger)
        break;
      input.pointer_move(screen.window_to_logical(
          {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
      break;

    case SDL_FINGERDOWN:
      // Fingers SDL made up from the mouse would press twice too, unless they are all the
      // mouse does.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID && !def_.touch_only)
        break;
      if (pointer_owner_ != PointerOwner::None)
        break;
      pointer_owner_ = PointerOwner::Finger;
      finger_touch_ = event.tfinger.touchId;
      finger_id_ = event.tfinger.fingerId;
      input.pointer_down(screen.normalized_to_logical({event.tfinger.x, event.tfinger.y}));
      break;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // Both ids must match: a finger id is told apart by its touch device, and a second finger
      // must not move or lift the pointer.
      if (pointer_owner_ != PointerOwner::Finger || event.tfinger.touchId != finger_touch_ ||
          event.tfinger.fingerId != finger_id_) {
        break;
      }
      if (event.type == SDL_FINGERMOTION) {
        input.pointer_move(screen.normalized_to_logical({event.tfinger.x, event.tfinger.y}));
      } else {
        pointer_owner_ = PointerOwner::None;
        input.pointer_up(screen.normalized_to_logical({event.tfinger.x, event.tfinger.y}));
      }
      break;

    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      translate_pad_button(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN, input);
      break;
    case SDL_CONTROLLERAXISMOTION:
      translate_pad_axis(event.caxis, input);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // An unplugged pad lets go of whatever it held.
      pads_.erase(event.cdevice.which);
      // Runs after the erase, so a key that another pad still holds stays pressed.
      update_pad_keys(input);
      break;
    default:
      break;
  }
}

void EventTranslator::translate_key(const SDL_KeyboardEvent& key, bool down, Input& input) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_AC_BACK && !def_.back_key)
    return;
  // Repeats and the fullscreen shortcut are filtered on the way down alone. Their releases still
  // reach hold, where clearing a bit that was never set changes nothing.
  if (down) {
    if (key.repeat != 0)
      return;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0)) {
      // Two shortcuts within one frame cancel out.
      fullscreen_toggle_ = !fullscreen_toggle_;
      return;
    }
  }
  for (std::size_t i = 0; i < kBindings.size(); ++i) {
    if (kBindings[i].scancode == code)
      hold(input, kBindings[i].key, 1u << i, down);
  }
}

void EventTranslator::translate_pad_button(const SDL_ControllerButtonEvent& button, bool down,
                                           Input& input) {
  Pad& pad = pads_[button.which];
  switch (button.button) {
    case SDL_CONTROLLER_BUTTON_A:
      pad.south = down;
      break;
    case SDL_CONTROLLER_BUTTON_B:
      pad.east = down;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      pad.start = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      pad.dpad_left = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      pad.dpad_right = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      pad.dpad_up = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      pad.dpad_down = down;
      break;
    default:
      return;
  }
  update_pad_keys(input);
}

void EventTranslator::translate_pad_axis(const SDL_ControllerAxisEvent& axis, Input& input) {
  if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX && axis.axis != SDL_CONTROLLER_AXIS_LEFTY)
    return;
  // SDL's axis runs from -32768 to 32767, so full left comes out a hair below -1.
  const float value = static_cast<float>(axis.value) / SDL_JOYSTICK_AXIS_MAX;
  Pad& pad = pads_[axis.which];
  int& stick = axis.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stick : pad.stick_y;
  // A tilt is kept until the value comes back inside the release threshold, and a new one needs
  // the press threshold. Releases are tested before presses, so a jump from full left to full
  // right goes -1, 0, 1 within one event instead of waiting for another.
  if (stick < 0 && value > -kStickRelease)
    stick = 0;
  if (stick > 0 && value < kStickRelease)
    stick = 0;
  if (stick == 0 && value <= -kStickPress)
    stick = -1;
  if (stick == 0 && value >= kStickPress)
    stick = 1;
  update_pad_keys(input);
}

void EventTranslator::update_pad_keys(Input& input) {
  // A key is held while any pad holds it; SDL's stick y points down, as the screen's does.
  std::array<bool, static_cast<std::size_t>(Key::Count)> held{};
  // Or-ing keeps an idle pad from cancelling what another one holds.
  auto set = [&held](Key key, bool on) { held[key_index(key)] = held[key_index(key)] || on; };
  for (const auto& [id, pad] : pads_) {
    set(Key::Left, pad.dpad_left || pad.stick < 0);
    set(Key::Right, pad.dpad_right || pad.stick > 0);
    set(Key::Up, pad.dpad_up || pad.stick_y < 0);
    set(Key::Down, pad.dpad_down || pad.stick_y > 0);
    set(Key::PadSouth, pad.south);
    set(Key::PadEast, pad.east);
    set(Key::PadStart, pad.start);
  }
  for (Key key :
       {Key::Left, Key::Right, Key::Up, Key::Down, Key::PadSouth, Key::PadEast, Key::PadStart}) {
    // A key whose state is unchanged passes through hold without a call to Input, so the whole set
    // can be sent again after any pad event.
    hold(input, key, kPadSource, held[key_index(key)]);
  }
}

// Left arrow is bit 0 and A is bit 1: pressing A makes the mask 2 and presses Key::Left, adding
// the arrow makes it 3 silently, letting go of A leaves 1, and letting go of the arrow reaches 0
// and releases the key.
void EventTranslator::hold(Input& input, Key key, std::uint32_t source, bool down) {
  std::uint32_t& by = held_by_[key_index(key)];
  const bool was_held = by != 0;
  by = down ? (by | source) : (by & ~source);
  if (!was_held && by != 0)
    input.press_key(key);
  if (was_held && by == 0)
    input.release_key(key);
}

// Releases each held key once, however many sources hold it. With the masks zeroed, a key-up that
// does arrive later changes nothing. Pointer ownership is left as it is.
void EventTranslator::release_all_keys(Input& input) {
  for (std::size_t i = 0; i < held_by_.size(); ++i) {
    if (held_by_[i] != 0)
      input.release_key(static_cast<Key>(i));
    held_by_[i] = 0;
  }
  // The pads' controls are forgotten too: the next move of a stick or D-pad presses afresh.
  pads_.clear();
}

}  // namespace engine
