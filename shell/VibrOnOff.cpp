/*
 * Buzzes the device when the switch turns on, provided the world has a vibration service.
 */
#include "shell/VibrOnOff.h"

#include "engine/World.h"
#include "platform/Vibration.h"

namespace po {

void VibrOnOff::switched(bool on) {
  if (!on)
    return;
  if (auto* vibration = world().services().find<Vibration>())
    vibration->Vibrate();
}

}  // namespace po
