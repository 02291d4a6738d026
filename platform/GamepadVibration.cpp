/*
 * Turns a buzz into one rumble through two callbacks, which the first constructor makes from the
 * engine's pads and a test can supply itself.
 */
#include "platform/GamepadVibration.h"

#include <cassert>
#include <utility>

#include "engine/Gamepads.h"
#include "platform/DebugLog.h"

namespace po {

GamepadVibration::GamepadVibration(engine::Gamepads& pads, DebugLog& log)
    : GamepadVibration(
          Pads{[&pads] { return pads.connected(); },
               [&pads](float strength, double seconds) { pads.rumble(strength, seconds); }},
          log) {}

GamepadVibration::GamepadVibration(Pads pads, DebugLog& log) : pads_(std::move(pads)), log_(log) {
  // Vibrate calls both without checking, and an empty std::function throws when called.
  assert(pads_.connected && pads_.rumble);
}

void GamepadVibration::Vibrate() {
  if (!pads_.connected()) {
    log_.write("Vibrate: no gamepad, skipped");
    return;
  }
  pads_.rumble(kStrength, kSeconds);
  log_.write("Vibrate: gamepad rumble");
}

}  // namespace po
