#pragma once

#include <map>
#include <string>

#include "app/InputScript.h"
#include "app/ScriptCursor.h"
#include "engine/Math.h"
#include "engine/WallClock.h"

namespace engine {
class World;
}

namespace po {

// Feeds an input script's actions into the world frame by frame: keys and the pointer into its
// input, clock jumps into the scripted wall clock.
class ScriptDriver {
 public:
  // `script` and `clock` must outlive the driver.
  ScriptDriver(const InputScript& script, engine::ScriptedWallClock& clock)
      : script_(script), cursor_(script), clock_(clock) {}

  // Feeds the actions due on `frame`. Returns false when the script ends the run; sets `error`
  // (`FILE:LINE: ...`) when it presses an object the frame does not have.
  bool feed(engine::World& world, int frame, std::string& error);

 private:
  const InputScript& script_;
  ScriptCursor cursor_;
  engine::ScriptedWallClock& clock_;
  // Where each press still down put the pointer, so that it lets go at the same place.
  std::map<const ScriptCommand*, engine::Vec2> pressed_at_;
};

}  // namespace po
