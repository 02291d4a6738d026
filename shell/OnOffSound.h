#pragma once

#include "shell/OnOffSwitch.h"

namespace po {

// The sound switch (its key `sound`): a press turns "on" into "off" and the master volume to 0,
// or "off" into "on" and the volume to 1. Starting only shows the stored text: the advertising
// controller has already set the volume from it at launch.
class OnOffSound : public OnOffSwitch {
 protected:
  void switched(bool on) override;
};

}  // namespace po
