/*
 * Checks how SDL events become game input, and how the window, drawing, gamepads and frame timing
 * around that behave. Small builders at the top make single events. The Translation tests pass
 * them straight to an EventTranslator, which writes to an Input through a fixed ScreenMapping, so
 * those tests open no window. The Window tests push the same events through SDL's own queue and
 * let WindowBackend poll them. Throughout, a frame starts by clearing the one-frame state and only
 * then takes events, because went-down and went-up answers cover the current frame while held
 * answers carry over. The gamepad tests use pads that SDL simulates, and the pacing tests use a
 * clock that they move by hand.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/EventTranslator.h"
#include "engine/FramePacer.h"
#include "engine/Gamepads.h"
#include "engine/HeadlessBackend.h"
#include "engine/Input.h"
#include "engine/KeyNames.h"
#include "engine/WindowBackend.h"

namespace {

using engine::EventTranslator;
using engine::Input;
using engine::Key;
using engine::ScreenMapping;
using engine::Vec2;

// Builds a key event whose pressed state follows its type, so a KEYDOWN is never marked released.
// A repeat of 1 marks the auto-repeat of a key that is already down, and mod carries the modifiers
// held with it, such as KMOD_LALT for Alt+Enter.
SDL_Event key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  // The key's symbol is deliberately unrelated: only its position may count.
  e.key.keysym.sym = SDLK_q;
  e.key.keysym.mod = mod;
  return e;
}

// Positions are in window points, not pixels, as SDL reports them. Passing SDL_TOUCH_MOUSEID as
// which marks a click that SDL made up from a finger; the default 0 stands for a real mouse.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0,
                       Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.button.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Unlike the mouse, a finger is placed by fractions of the window: 0.5 is the middle, whatever the
// window's size. The touch device and the finger number together identify a finger, and a touch of
// SDL_MOUSE_TOUCHID marks one that SDL made up from the mouse.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.tfinger.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event pad_button(Uint32 type, SDL_GameControllerButton button, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.cbutton.type = type;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// Takes the stick's position as -1 to 1 and scales it to SDL's range, cutting off the fraction:
// 0.5 becomes 16383. Since -1 gives -32767, both ends fit in a Sint16.
SDL_Event stick_x(float x, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.caxis.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = static_cast<Sint16>(x * SDL_JOYSTICK_AXIS_MAX);
  return e;
}

// For a removal, which is the pad's instance ID, the same number that its button and axis events
// carry. That shared number is how held keys can be traced back to the pad that left.
SDL_Event pad_removed(SDL_JoystickID pad) {
  SDL_Event e{};
  e.cdevice.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// Compares each coordinate by itself. A failure is reported at these lines rather than at the
// caller's, so look for the test's name to find which check failed. A tolerance of 0 demands exact
// equality.
void expect_near(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A square hi-DPI window: 400×400 points, 800×800 pixels. The logical screen is fitted by
// height (scale 800/960) and centred with bars of 175 pixels on each side, so window point
// (200, 200) is the logical centre (270, 480).
class Translation : public ::testing::Test {
 protected:
  void feed(const SDL_Event& e) { events_.translate(e, input_, screen_); }
  // Both objects keep state for one frame: Input its went-down and went-up edges, the translator
  // its fullscreen request. Clearing only one would let an answer from the previous frame leak
  // into the next check. Held keys and presses survive this call.
  void next_frame() {
    input_.begin_frame();
    events_.begin_frame();
  }

  Input input_;
  EventTranslator events_;
  ScreenMapping screen_ = ScreenMapping::of(400, 400, 800, 800);
};

TEST_F(Translation, KeysGoByPositionOnTheKeyboard) {
  struct Case {
    SDL_Scancode code;
    Key key;
  };
  // Several codes share one game key, such as the left arrow and A, so each case gets a new frame
  // and ends with a release. Otherwise the edge left by the first would let the second pass
  // without doing anything.
  for (const Case c : {Case{SDL_SCANCODE_LEFT, Key::Left}, Case{SDL_SCANCODE_A, Key::Left},
                       Case{SDL_SCANCODE_RIGHT, Key::Right}, Case{SDL_SCANCODE_D, Key::Right},
                       Case{SDL_SCANCODE_UP, Key::Up}, Case{SDL_SCANCODE_DOWN, Key::Down},
                       Case{SDL_SCANCODE_ESCAPE, Key::Escape}, Case{SDL_SCANCODE_R, Key::R},
                       Case{SDL_SCANCODE_SPACE, Key::Space}, Case{SDL_SCANCODE_RETURN, Key::Return},
                       Case{SDL_SCANCODE_KP_ENTER, Key::Return}}) {
    next_frame();
    feed(key(SDL_KEYDOWN, c.code));
    EXPECT_TRUE(input_.key_went_down(c.key)) << SDL_GetScancodeName(c.code);
    feed(key(SDL_KEYUP, c.code));
    EXPECT_FALSE(input_.key_held(c.key)) << SDL_GetScancodeName(c.code);
  }
  next_frame();
  // Q belongs to no game key, so the sweep over all keys up to Key::Count must find none held. The
  // builder gives all key events Q's symbol, so the cases above also show that the symbol is
  // ignored.
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_Q));
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    EXPECT_FALSE(input_.key_held(static_cast<Key>(k))) << k;
  }
}

TEST_F(Translation, AHeldKeyPressesOnceHoweverOftenItRepeats) {
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  // The new frame drops the edge of the real press, so a went-down seen after it could only come
  // from the repeats.
  next_frame();
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE, 1));
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE, 1));
  EXPECT_FALSE(input_.key_went_down(Key::Space));
  EXPECT_TRUE(input_.key_held(Key::Space));
}

// A game key stays held while at least one physical key for it is down. Here Left is held by the
// arrow, then by the arrow and A, then by A alone, and it lets go only when A rises. The second
// key down gives no new edge, because the game key was held already.
TEST_F(Translation, AGameKeyHeldByTwoKeysIsReleasedByTheLastOfThem) {
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  next_frame();
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_A));
  EXPECT_FALSE(input_.key_went_down(Key::Left));
  feed(key(SDL_KEYUP, SDL_SCANCODE_LEFT));
  EXPECT_TRUE(input_.key_held(Key::Left));
  feed(key(SDL_KEYUP, SDL_SCANCODE_A));
  EXPECT_FALSE(input_.key_held(Key::Left));
}

TEST_F(Translation, F11AndAltEnterAskForFullscreenAndPressNothing) {
  struct Case {
    SDL_Scancode code;
    Uint16 mod;
    bool toggles;
  };
  for (const Case c :
       {Case{SDL_SCANCODE_F11, KMOD_NONE, true}, Case{SDL_SCANCODE_RETURN, KMOD_LALT, true},
        Case{SDL_SCANCODE_RETURN, KMOD_RALT, true}, Case{SDL_SCANCODE_KP_ENTER, KMOD_LALT, true},
        Case{SDL_SCANCODE_RETURN, KMOD_NONE, false},
        Case{SDL_SCANCODE_RETURN, KMOD_LCTRL, false}}) {
    next_frame();
    feed(key(SDL_KEYDOWN, c.code, c.mod));
    EXPECT_EQ(events_.fullscreen_toggle_requested(), c.toggles) << SDL_GetScancodeName(c.code);
    // A chord that toggles fullscreen must not also count as Return, so the two answers are
    // opposites in each Return case. F11 fits the same check because it maps to no Return at all.
    // Ctrl+Enter shows that only Alt changes the meaning.
    EXPECT_EQ(input_.key_went_down(Key::Return), !c.toggles) << SDL_GetScancodeName(c.code);
    feed(key(SDL_KEYUP, c.code, c.mod));
  }
  next_frame();
  EXPECT_FALSE(events_.fullscreen_toggle_requested());
  // A repeat of a held F11 must not flip the window back and forth.
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1));
  EXPECT_FALSE(events_.fullscreen_toggle_requested());
}

// Follows one press through the mapping. Point (0, 0) is pixel (0, 0), which lies 175 pixels left
// of the screen; divided by 800/960 that is -210, so positions over a bar are reported outside the
// logical range and not clamped. Point (200, 300) is pixel (400, 600), which gives (225, 600)
// inside the screen and (270, 720) after scaling.
TEST_F(Translation, TheMouseDrivesThePointerInLogicalPixelsOnAHiDpiWindow) {
  feed(mouse_motion(0, 0));
  expect_near(input_.pointer_position(), {-210, 0});  // over the left bar
  EXPECT_FALSE(input_.pointer_held());
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 200));
  EXPECT_TRUE(input_.pointer_went_down());
  expect_near(input_.pointer_position(), {270, 480});
  feed(mouse_motion(200, 300));
  expect_near(input_.pointer_position(), {270, 720});
  feed(mouse_button(SDL_MOUSEBUTTONUP, 200, 400));
  EXPECT_TRUE(input_.pointer_went_up());
  expect_near(input_.pointer_position(), {270, 960});
}

TEST_F(Translation, OnlyTheLeftMouseButtonPresses) {
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 200, 0, SDL_BUTTON_RIGHT));
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 200, 0, SDL_BUTTON_MIDDLE));
  EXPECT_FALSE(input_.pointer_held());
}

TEST_F(Translation, ATapPressesOnceThoughSdlAlsoReportsItAsAMouseClick) {
  // A height of 0.25 is pixel 200 of 800, and 200 divided by 800/960 is the 240 expected below.
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.25f));
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 100, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(input_.pointer_went_down());
  ASSERT_EQ(input_.touches().size(), 1u);
  expect_near(input_.pointer_position(), {270, 240});

  next_frame();
  feed(finger(SDL_FINGERMOTION, 0.5f, 0.5f));
  // This position would map to y 720, so the 480 expected next can only have come from the finger.
  feed(mouse_motion(200, 300, SDL_TOUCH_MOUSEID));  // made up, and elsewhere
  expect_near(input_.pointer_position(), {270, 480});
  feed(finger(SDL_FINGERUP, 0.5f, 0.5f));
  feed(mouse_button(SDL_MOUSEBUTTONUP, 200, 200, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(input_.pointer_went_up());

  // And the other way round: fingers SDL makes up from the mouse do not press.
  next_frame();
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID));
  EXPECT_FALSE(input_.pointer_held());
}

// The finger that starts a press owns the pointer until it lifts. Others may land, move and lift
// meanwhile without moving or ending the press. Ownership goes by device and number together, so
// finger 1 lifting on device 8 leaves finger 1 on device 7 down.
TEST_F(Translation, OnlyTheFirstFingerDrivesThePointer) {
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1));
  feed(finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2));
  feed(finger(SDL_FINGERMOTION, 0.2f, 0.2f, 2));
  feed(finger(SDL_FINGERUP, 0.2f, 0.2f, 2));
  EXPECT_TRUE(input_.pointer_held());
  expect_near(input_.pointer_position(), {270, 480});
  // The same finger number on another touch device is another finger.
  feed(finger(SDL_FINGERUP, 0.2f, 0.2f, 1, 8));
  EXPECT_TRUE(input_.pointer_held());
  feed(finger(SDL_FINGERUP, 0.5f, 0.5f, 1));
  EXPECT_FALSE(input_.pointer_held());

  next_frame();
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 2));
  EXPECT_TRUE(input_.pointer_went_down()) << "the next finger down takes over";
}

// The mouse events here are real ones, not copies of the finger, and a finger's press still
// outranks them. Position and held state must both stay the finger's, even through a full click
// elsewhere.
TEST_F(Translation, TheMouseCannotMoveOrReleaseAFingersPress) {
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  feed(mouse_motion(0, 0));
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 0, 0));
  feed(mouse_button(SDL_MOUSEBUTTONUP, 0, 0));
  EXPECT_TRUE(input_.pointer_held());
  expect_near(input_.pointer_position(), {270, 480});
}

// The phone build's translator: fingers alone drive the pointer, and the back key is Escape.
class PhoneTranslation : public Translation {
 protected:
  // Replaces the translator that the base fixture built with default options; the tests have fed
  // it nothing yet, so no state is lost. Designated initializers must keep the order in which the
  // fields are declared.
  PhoneTranslation() { events_ = EventTranslator({.touch_only = true, .back_key = true}); }
};

TEST_F(PhoneTranslation, TheMouseCountsOnlyAsTheFingerSdlMakesOfIt) {
  // The mouse's own events, a click and a hover, do nothing at all.
  feed(mouse_motion(0, 0));
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 200));
  EXPECT_FALSE(input_.pointer_held());
  EXPECT_FALSE(input_.pointer_went_down());
  // With a tolerance of 0, the pointer must be exactly where a fresh Input has it: the hover and
  // the click did not move it at all.
  expect_near(input_.pointer_position(), {}, 0);

  // The finger SDL makes of the same click presses, follows and lets go, as a real one does.
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.25f, 0, SDL_MOUSE_TOUCHID));
  EXPECT_TRUE(input_.pointer_went_down());
  expect_near(input_.pointer_position(), {270, 240});
  feed(mouse_motion(0, 0));  // the mouse's own report of the drag is not a second pointer
  feed(finger(SDL_FINGERMOTION, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID));
  expect_near(input_.pointer_position(), {270, 480});
  feed(mouse_button(SDL_MOUSEBUTTONUP, 200, 200));
  EXPECT_TRUE(input_.pointer_held()) << "only the finger's own lift lets go";
  feed(finger(SDL_FINGERUP, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID));
  EXPECT_FALSE(input_.pointer_held());

  // A real finger, with the click SDL makes of it on the side, presses once.
  next_frame();
  feed(finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 200, 200, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(input_.pointer_went_down());
  EXPECT_EQ(input_.touches().size(), 1u);
}

TEST_F(Translation, TheSystemBackKeyIsEscapeOnAPhoneAndNothingOnTheDesktop) {
  struct Case {
    EventTranslator::Def def;
    bool escape;
  };
  // The third case shows that the two options are independent: touch_only alone does not turn the
  // back key into Escape. Each case has its own translator and Input, so nothing held in one can
  // reach the next, and only the mapping is borrowed from the fixture.
  for (const Case c :
       {Case{{}, false}, Case{{.back_key = true}, true}, Case{{.touch_only = true}, false}}) {
    EventTranslator events(c.def);
    Input input;
    events.translate(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK), input, screen_);
    EXPECT_EQ(input.key_went_down(Key::Escape), c.escape) << c.def.back_key;
    EXPECT_EQ(input.key_held(Key::Escape), c.escape) << c.def.back_key;
    // Drops the edge from the back key, so the went-down check for the real Escape further down
    // needs a new press.
    input.begin_frame();
    events.translate(key(SDL_KEYUP, SDL_SCANCODE_AC_BACK), input, screen_);
    EXPECT_FALSE(input.key_held(Key::Escape));
    // Escape itself goes on working beside it.
    events.translate(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), input, screen_);
    EXPECT_TRUE(input.key_went_down(Key::Escape));
  }
}

TEST_F(Translation, TheDpadAndLeftStickHoldLeftAndRightWithHysteresis) {
  feed(pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  EXPECT_TRUE(input_.key_went_down(Key::Left));
  feed(pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  EXPECT_FALSE(input_.key_held(Key::Left));

  struct Step {
    float x;
    bool left;
    bool right;
  };
  // Past 0.5 presses; the stick must come back under 0.3 to let go.
  for (const Step s :
       {Step{-0.4f, false, false}, Step{-0.6f, true, false}, Step{-0.4f, true, false},
        Step{-0.2f, false, false}, Step{0.55f, false, true}, Step{0.35f, false, true},
        Step{-0.9f, true, false}, Step{0, false, false}}) {
    // The same position can give different answers depending on where the stick came from: -0.4
    // holds nothing on the way out, but keeps Left held on the way back from -0.6. Going from 0.35
    // to -0.9 must release Right and press Left within a single event.
    feed(stick_x(s.x));
    EXPECT_EQ(input_.key_held(Key::Left), s.left) << s.x;
    EXPECT_EQ(input_.key_held(Key::Right), s.right) << s.x;
  }
}

// Each source holds a key on its own account: the keyboard, pad 3 and pad 4. Left is first held by
// pad 3's stick and pad 4's d-pad; centring the stick leaves pad 4 holding it. Removing pad 4 must
// then release Left, although no button-up event ever comes for it.
TEST_F(Translation, PadsAndKeysHoldTogetherAndAnUnpluggedPadLetsGo) {
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
  feed(pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3));
  feed(pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3));
  EXPECT_TRUE(input_.key_held(Key::Right)) << "the keyboard still holds it";

  feed(stick_x(-1, 3));
  feed(pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 4));
  feed(stick_x(0, 3));
  EXPECT_TRUE(input_.key_held(Key::Left)) << "the other pad still holds it";
  feed(pad_removed(4));
  EXPECT_FALSE(input_.key_held(Key::Left));
}

TEST_F(Translation, PadButtonsHoldTheirKeysAndTheDpadAndStickHoldTheArrowsForMenus) {
  struct Case {
    SDL_GameControllerButton button;
    Key key;
  };
  for (const Case c :
       {Case{SDL_CONTROLLER_BUTTON_A, Key::PadSouth}, Case{SDL_CONTROLLER_BUTTON_B, Key::PadEast},
        Case{SDL_CONTROLLER_BUTTON_START, Key::PadStart},
        Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}}) {
    next_frame();
    feed(pad_button(SDL_CONTROLLERBUTTONDOWN, c.button));
    EXPECT_TRUE(input_.key_went_down(c.key)) << engine::name_of(c.key);
    // The button stays down over a frame boundary here, which shows that a pad button is held like
    // a key and does not just give a single edge.
    next_frame();
    EXPECT_TRUE(input_.key_held(c.key)) << engine::name_of(c.key);
    feed(pad_button(SDL_CONTROLLERBUTTONUP, c.button));
    EXPECT_FALSE(input_.key_held(c.key)) << engine::name_of(c.key);
  }
  EXPECT_FALSE(input_.pointer_held()) << "no button is pressed by the pointer any more";

  // The stick's y holds Up and Down with the same hysteresis as its x; SDL's y points down.
  SDL_Event e{};
  // Built by hand because stick_x only reports the horizontal axis. The values go through both
  // thresholds: 0.6 holds Down, 0.4 keeps it, 0.2 lets go, and -0.7 holds Up.
  e.caxis.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  for (const auto& [y, up, down] :
       {std::tuple{0.6f, false, true}, std::tuple{0.4f, false, true},
        std::tuple{0.2f, false, false}, std::tuple{-0.7f, true, false}}) {
    e.caxis.value = static_cast<Sint16>(y * SDL_JOYSTICK_AXIS_MAX);
    feed(e);
    EXPECT_EQ(input_.key_held(Key::Up), up) << y;
    EXPECT_EQ(input_.key_held(Key::Down), down) << y;
  }
}

TEST_F(Translation, TabAndEitherShiftAreKeysForShiftTab) {
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT));
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_TAB));
  EXPECT_TRUE(input_.key_held(Key::Shift));
  EXPECT_TRUE(input_.key_went_down(Key::Tab));
  // The left shift goes down before the right one rises, so Shift has a holder at every moment and
  // must not drop out in between.
  feed(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  feed(key(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
  EXPECT_TRUE(input_.key_held(Key::Shift)) << "the left shift still holds it";
  feed(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
  EXPECT_FALSE(input_.key_held(Key::Shift));
}

TEST_F(Translation, LosingFocusPausesAndLetsGoOfEveryKey) {
  struct Case {
    SDL_WindowEventID away;
    SDL_WindowEventID back;
  };
  for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                       Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
    next_frame();
    // Left is held by the keyboard and Right by a stick, so both kinds of source must be dropped.
    // While the window is away, releases may never arrive, and a key kept as held would go on
    // steering after the return.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    feed(stick_x(1));
    feed(window_event(c.away));
    EXPECT_FALSE(events_.focused());
    EXPECT_FALSE(input_.key_held(Key::Left));
    EXPECT_FALSE(input_.key_held(Key::Right));
    feed(window_event(c.back));
    EXPECT_TRUE(events_.focused());
    // Holding again after coming back presses again.
    next_frame();
    // No KEYUP came before this press, so it gives an edge only if the loss of focus also cleared
    // the translator's own record of the key. Otherwise it would look like a key that never rose.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    EXPECT_TRUE(input_.key_went_down(Key::Left));
    feed(key(SDL_KEYUP, SDL_SCANCODE_LEFT));
  }
}

TEST_F(Translation, ClosingTheWindowAsksToQuit) {
  EXPECT_FALSE(events_.quit_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  feed(quit);
  EXPECT_TRUE(events_.quit_requested());
}

TEST(HeadlessBackend, DrawsIntoMemoryWithoutTheVideoSystem) {
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  // A scale of 1 makes logical and output pixels the same, so the coordinates drawn below can be
  // read back unchanged.
  EXPECT_EQ(backend->letterbox().scale, 1);

  SDL_Renderer* r = backend->renderer();
  SDL_SetRenderDrawColor(r, 11, 6, 32, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, 255, 140, 0, 255);
  const SDL_Rect square{500, 900, 40, 60};  // the bottom right corner
  SDL_RenderFillRect(r, &square);
  backend->present();

  EXPECT_EQ(backend->pixel(0, 0), (engine::Color{11, 6, 32, 255}));
  // The pixel just left of the rectangle, which covers x 500 to 539 and y 900 to 959. It must keep
  // the clear colour, and (539, 959) is the last pixel inside.
  EXPECT_EQ(backend->pixel(499, 959), (engine::Color{11, 6, 32, 255}));
  EXPECT_EQ(backend->pixel(539, 959), (engine::Color{255, 140, 0, 255}));
  // What a screenshot reads comes back the same way.
  Uint32 read = 0;
  const SDL_Rect one{520, 930, 1, 1};
  // SDL_PIXELFORMAT_RGBA32 names an order of bytes in memory, so byte 0 is red on machines of
  // either endianness. The 4 is the length in bytes of a row one pixel wide.
  ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &read, 4), 0) << SDL_GetError();
  const auto* bytes = reinterpret_cast<const Uint8*>(&read);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 140);
  EXPECT_EQ(bytes[2], 0);
}

// A real, hidden window under SDL's dummy video driver; events are pushed into SDL's queue
// as the system would.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when video starts, so it has to be set before create().
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    engine::WindowBackend::Def def;
    def.title = "Pumpkin Orbit";
    def.hidden = true;
    backend_ = engine::WindowBackend::create(def, &error);
    ASSERT_NE(backend_, nullptr) << error;
    backend_->poll(input_);  // whatever creating the window queued
  }
  void TearDown() override {
    backend_.reset();
    // Undoes the hint that the gamepad test sets, so that it doesn't carry over into later tests
    // in the same process.
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  }

  // Takes a copy because SDL_PushEvent wants a pointer to a non-const event. SDL returns 1 when
  // the event was queued, 0 when it was filtered out and a negative number on failure. A failed
  // ASSERT leaves only this helper; the test itself goes on.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // The edges are cleared first, then the whole queue is read. Events pushed since the last call
  // therefore all fall into one frame, and their edges last until the next call.
  void next_frame() {
    input_.begin_frame();
    backend_->poll(input_);
  }
  // The size is in points, the unit that mouse events use, so half of it is the middle even where
  // a point covers several pixels.
  SDL_Point window_size() const {
    SDL_Point s;
    SDL_GetWindowSize(backend_->window(), &s.x, &s.y);
    return s;
  }

  std::unique_ptr<engine::WindowBackend> backend_;
  Input input_;
};

TEST_F(Window, OpensResizableInPortraitWithTheGamesTitle) {
  EXPECT_STREQ(SDL_GetWindowTitle(backend_->window()), "Pumpkin Orbit");
  const Uint32 flags = SDL_GetWindowFlags(backend_->window());
  EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_NE(flags & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
  EXPECT_FALSE(backend_->fullscreen());
  const SDL_Point size = window_size();
  // The size depends on the display, so the test checks proportions: 9:16 within 0.01, and a
  // height between 80 and 100 percent of the usable area.
  EXPECT_NEAR(static_cast<double>(size.x) / size.y, 9.0 / 16.0, 0.01);
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  EXPECT_LE(size.y, usable.h);
  EXPECT_GE(size.y, usable.h * 0.8);
  EXPECT_TRUE(backend_->focused());
  EXPECT_FALSE(backend_->quit_requested());
}

TEST_F(Window, PollTurnsQueuedEventsIntoInput) {
  push(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  push(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1));
  const SDL_Point size = window_size();
  push(mouse_button(SDL_MOUSEBUTTONDOWN, size.x / 2, size.y / 2));
  // Lands in the same frame as the real click. If it counted, it would add a second touch or pull
  // the pointer to the corner, and the checks below look for both.
  push(mouse_button(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_TOUCH_MOUSEID));
  next_frame();
  EXPECT_TRUE(input_.key_went_down(Key::Left));
  EXPECT_TRUE(input_.pointer_went_down());
  EXPECT_EQ(input_.touches().size(), 1u);
  // The window's middle point, rounded down to a whole point: within a logical pixel.
  expect_near(input_.pointer_position(), {270, 480}, 1);

  push(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1));
  push(mouse_button(SDL_MOUSEBUTTONUP, size.x / 2, size.y / 2));
  next_frame();
  EXPECT_FALSE(input_.key_went_down(Key::Left));
  EXPECT_TRUE(input_.key_held(Key::Left));
  EXPECT_TRUE(input_.pointer_went_up());

  push(finger(SDL_FINGERDOWN, 0.5f, 0.0f));
  next_frame();
  // The expected height comes from the backend's own letterbox, because the top edge of the window
  // is logical 0 only when there is no bar above the screen.
  expect_near(input_.pointer_position(), {270, backend_->letterbox().to_logical({0, 0}).y});

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  next_frame();
  EXPECT_TRUE(backend_->quit_requested());
}

TEST_F(Window, F11TogglesDesktopFullscreenAndBack) {
  push(key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  next_frame();
  EXPECT_TRUE(backend_->fullscreen());
  push(key(SDL_KEYUP, SDL_SCANCODE_F11));
  // The way back uses the other shortcut, so one test covers both. The KEYUP before it ends the
  // F11 press without toggling again.
  push(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT));
  next_frame();
  EXPECT_FALSE(backend_->fullscreen());
  EXPECT_FALSE(input_.key_held(Key::Return));
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  // Saves the current value before changing it, copying it into a string because setenv may
  // invalidate the pointer that getenv returned. A null value removes the variable.
  void set(const char* name, const char* value) {
    if (const char* old = std::getenv(name)) {
      saved_.push_back({name, old, true});
    } else {
      saved_.push_back({name, "", false});
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // Goes backwards so that a name set twice gets its first value back. If X was unset and then
    // set to a and to b, the entries are unset and a; undoing them in reverse sets a, then removes
    // X.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    std::string value;
    // Tells a variable that was empty from one that did not exist, since both are saved with an
    // empty value.
    bool was_set;
  };
  std::vector<Saved> saved_;
};

TEST(WindowBackend, NoDisplayMeansNoBackendAndAReason) {
  // (With no driver named and no X11 or Wayland display, SDL settles for its invisible
  // "offscreen" driver, which create() refuses too; that path leaves libdbus allocations
  // behind that the leak checker reports, so it is checked by hand rather than here.)
  ScopedEnvironment env;
  env.set("SDL_VIDEODRIVER", "no-such-driver");
  std::string error;
  // A failed create() returns null and puts the reason in error; the last check adds that it also
  // shuts down whatever part of SDL's video it had started.
  auto backend = engine::WindowBackend::create({}, &error);
  EXPECT_EQ(backend, nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a failed start leaves nothing running";
}

// A pad made by SDL itself, which counts the rumbles it is asked for.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Giving the pad all of SDL's controller axes and buttons lets set_button use a controller
    // button's number directly as the index of a joystick button.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    // SDL keeps this address and hands it back to Rumble as self, so the object must stay where it
    // is while attached. That is why copying is deleted.
    desc.userdata = this;
    // A lambda without captures converts to the plain C function pointer that SDL needs. Returning
    // 0 reports success.
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
      return 0;
    };
    device_index_ = SDL_JoystickAttachVirtualEx(&desc);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return device_index_ >= 0; }
  // Presses or lets go of a button, as seen from the next SDL_PollEvent on.
  void set_button(SDL_GameControllerButton button, bool down) {
    SDL_Joystick* joystick =
        SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_index_));
    // SDL finds a joystick by instance ID only once it has been opened, so the code under test
    // must have handled the pad's arrival before a button can be set.
    ASSERT_NE(joystick, nullptr) << "nobody opened the pad";
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }
  void unplug() {
    // Makes a second call harmless: the destructor also runs after a test has unplugged the pad
    // itself, and a failed attach leaves a negative index too.
    if (device_index_ >= 0)
      SDL_JoystickDetachVirtual(device_index_);
    device_index_ = -1;
  }

  struct Rumble {
    Uint16 low;
    Uint16 high;
  };
  std::vector<Rumble> rumbles;

 private:
  int device_index_ = -1;
};

// Gamepads need only SDL's joystick and event systems, no video.
class GamepadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

  // Empties SDL's queue into the pads. Polling also makes SDL update its joysticks, so an attach
  // or detach made just before is delivered here.
  static void deliver(engine::Gamepads& pads) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) pads.handle_event(e);
  }
};

TEST_F(GamepadsTest, APadPluggedInMidGameIsOpenedAndClosedWhenUnplugged) {
  engine::Gamepads pads;
  deliver(pads);
  EXPECT_FALSE(pads.connected());
  pads.rumble(1, 0.5);  // nobody to shake

  VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  deliver(pads);
  EXPECT_TRUE(pads.connected());
  pads.rumble(0.5f, 0.2);
  ASSERT_EQ(pad.rumbles.size(), 1u);
  // Half strength is 0.5 × 65535 = 32767.5, which is rounded up to 32768, and both motors get the
  // same value.
  EXPECT_EQ(pad.rumbles[0].low, 32768);
  EXPECT_EQ(pad.rumbles[0].high, 32768);

  pad.unplug();
  deliver(pads);
  EXPECT_FALSE(pads.connected());
}

TEST_F(GamepadsTest, APadPresentAtStartIsOpenedOnceThoughSdlAnnouncesItToo) {
  VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  // Created after the pad, so it finds one already attached, and destroyed before it, so the pad
  // is closed before it is detached. SDL's announcement is still queued and arrives with
  // deliver(), where opening it again would raise the count to 2.
  engine::Gamepads pads;
  EXPECT_EQ(pads.count(), 1);
  deliver(pads);
  EXPECT_EQ(pads.count(), 1);
  pads.rumble(2, 1);     // too strong: full strength
  pads.rumble(0.5f, 0);  // no time: stops
  ASSERT_EQ(pad.rumbles.size(), 2u);
  EXPECT_EQ(pad.rumbles[0].low, 0xFFFF);
  EXPECT_EQ(pad.rumbles[1].low, 0);
}

TEST_F(Window, APadPluggedInMidGameSteersAndPressesItsSouthButton) {
  // SDL holds pad events back from a window without focus, and a hidden one never has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  VirtualPad pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  // The pad was attached after the backend started, so this poll is what opens it. Without it,
  // set_button below would find no open joystick.
  next_frame();
  ASSERT_TRUE(backend_->gamepads().connected());

  pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
  next_frame();
  EXPECT_TRUE(input_.key_went_down(Key::Left));
  EXPECT_TRUE(input_.key_went_down(Key::PadSouth));
  next_frame();
  EXPECT_TRUE(input_.key_held(Key::Left));
  EXPECT_TRUE(input_.key_held(Key::PadSouth));
  EXPECT_FALSE(input_.key_went_down(Key::PadSouth));

  // The d-pad is still pressed at this moment, so Left can be released only by the removal itself.
  pad.unplug();
  next_frame();
  EXPECT_FALSE(backend_->gamepads().connected());
  EXPECT_FALSE(input_.key_held(Key::Left));
}

// A clock that only moves when told to, and whose sleeps land exactly.
class Pacing : public ::testing::Test {
 protected:
  engine::FramePacer pacer(bool uncapped) {
    // The pacer gets a clock, its rate and a way to sleep. At 600 ticks a second and 60 frames a
    // second, a frame lasts 10 ticks. The lambdas capture this fixture, so a pacer must not
    // outlive it.
    return engine::FramePacer({.frames_per_second = 60, .uncapped = uncapped},
                              {[this] { return now_; }, 600,
                               [this](std::uint64_t ticks) {
                                 slept_.push_back(ticks);
                                 now_ += ticks;
                               }});
  }
  std::uint64_t now_ = 1000;
  std::vector<std::uint64_t> slept_;
};

TEST_F(Pacing, FramesAreHeldToTheirDueTimeAndAStallIsNotMadeUpFor) {
  auto p = pacer(false);  // 10 ticks a frame
  p.wait();               // starts the count: next frame due at 1010
  now_ += 3;
  p.wait();
  now_ += 4;
  p.wait();
  now_ += 15;  // 5 late: due 1030 arrives at 1035; the next is still due at 1040
  p.wait();
  now_ += 1;
  p.wait();
  now_ += 200;  // a stall: count again from now
  p.wait();
  now_ += 1;
  p.wait();
  // Sleeps happen from 1003 to 1010, 1014 to 1020, 1036 to 1040 and 1241 to 1250. The frame at
  // 1035 is only 5 late and keeps the old rhythm, so the next one is shortened to 4. After the
  // stall at 1240 the due time becomes 1250, instead of a rush through all the missed frames.
  EXPECT_EQ(slept_, (std::vector<std::uint64_t>{7, 6, 4, 9}));
}

TEST_F(Pacing, ItMeasuresHowLongEachFrameReallyTook) {
  auto p = pacer(false);  // 10 ticks a frame, 600 ticks a second
  p.wait();
  EXPECT_EQ(p.last_frame_seconds(), 0) << "one frame measures nothing yet";
  now_ += 3;
  p.wait();  // held to its due time
  // The time slept counts as part of the frame: 3 ticks of work and 7 of sleep make 10. The slow
  // frame below runs past its due time without sleeping and measures its full 30.
  EXPECT_DOUBLE_EQ(p.last_frame_seconds(), 10.0 / 600);
  now_ += 30;  // a slow frame
  p.wait();
  EXPECT_DOUBLE_EQ(p.last_frame_seconds(), 30.0 / 600);
}

TEST_F(Pacing, UncappedNeverWaits) {
  auto p = pacer(true);
  for (int i = 0; i < 5; ++i) {
    p.wait();
    now_ += 1;
  }
  p.set_uncapped(false);
  p.wait();
  now_ += 1;
  p.wait();
  // The five uncapped waits sleep for nothing but still move the due time along. The last is at
  // 1004, so the first capped wait, at 1005, sleeps 9 ticks until 1014, and the next goes from
  // 1015 to 1024.
  EXPECT_EQ(slept_, (std::vector<std::uint64_t>{9, 9}));
}

}  // namespace
