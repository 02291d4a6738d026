#pragma once

#include <functional>

#include "platform/Vibration.h"

namespace engine {
class Gamepads;
}

namespace po {

class DebugLog;

// The desktop's vibration: a desktop has no motor of its own, so a buzz becomes a short rumble
// of the connected gamepads. Without a gamepad it does nothing.
class GamepadVibration final : public Vibration {
 public:
  // What it needs of the pads, so that tests can stand in for the hardware.
  struct Pads {
    std::function<bool()> connected;
    std::function<void(float strength, double seconds)> rumble;
  };

  // Strength 0..1 and length of the buzz: long enough to be felt, short enough not to
  // outlast the death it marks.
  static constexpr float kStrength = 0.8f;
  static constexpr double kSeconds = 0.4;

  // Both must outlive this object.
  GamepadVibration(engine::Gamepads& pads, DebugLog& log);
  GamepadVibration(Pads pads, DebugLog& log);

  // Rumbles the connected pads; logs one line saying whether a pad was there.
  void Vibrate() override;

 private:
  Pads pads_;
  DebugLog& log_;
};

}  // namespace po
