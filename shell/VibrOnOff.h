#pragma once

#include "shell/OnOffSwitch.h"

namespace po {

// The vibration switch (its key `vibr`): a press turns "on" into "off" and back, and shows it;
// the death of the head reads the stored text when it would vibrate. Turning it on buzzes once,
// so the player feels what was chosen; nothing else changes.
class VibrOnOff : public OnOffSwitch {
 protected:
  void switched(bool on) override;
};

}  // namespace po
