#pragma once

namespace po {

// The device's vibration motor, as the game sees it: one short buzz on request. The app
// provides it through the world's services; a world without one simply never vibrates.
class Vibration {
 public:
  virtual ~Vibration() = default;
  // One short buzz. A device that cannot vibrate does nothing.
  virtual void Vibrate() = 0;
};

}  // namespace po
