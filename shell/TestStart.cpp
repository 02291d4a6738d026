#include "shell/TestStart.h"

#include "engine/World.h"
#include "platform/Platform.h"

namespace po {

void TestStart::on_started() {
  // Overwrites whatever is stored: the point is a known starting state, not the player's.
  PreferenceStore& store = prefs(world());
  store.set_int("starlvl", 1);
  store.set_int("snowlvl", 1);
  store.set_int("bomblvl", 1);
  store.set_int("best", 0);
  store.set_int("coin", 750);
  store.set_string("head_status", "1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0");
}

}  // namespace po
