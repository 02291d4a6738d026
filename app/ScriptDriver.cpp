/*
 * Plays the cursor's actions for a frame into the world's input and the scripted clock, in the
 * order given. Presses name an object instead of a point, so the driver finds the point on the way
 * down and remembers it until the way up.
 */
#include "app/ScriptDriver.h"

#include <cassert>
#include <optional>
#include <string_view>

#include "engine/Input.h"
#include "engine/KeyNames.h"
#include "engine/UiSystem.h"
#include "engine/World.h"

namespace po {

namespace {

// Script key names were checked when the script was read.
engine::Key key_of(std::string_view name) {
  const std::optional<engine::Key> key = engine::key_named(name);
  assert(key && "the script parser lets only known key names through");
  // Without asserts, an unknown name would act as Escape.
  return key.value_or(engine::Key::Escape);
}

}  // namespace

bool ScriptDriver::feed(engine::World& world, int frame, std::string& error) {
  engine::Input& input = world.input();
  for (const ScriptAction& a : cursor_.take(frame)) {
    using K = ScriptAction::Kind;
    switch (a.kind) {
      case K::kKeyDown:
        input.press_key(key_of(a.command->name));
        break;
      case K::kKeyUp:
        input.release_key(key_of(a.command->name));
        break;
      case K::kPointerDown:
        input.pointer_down({a.x, a.y});
        break;
      case K::kPointerMove:
        input.pointer_move({a.x, a.y});
        break;
      case K::kPointerUp:
        input.pointer_up({a.x, a.y});
        break;
      case K::kPressDown: {
        // Looked up only now, after the frame's earlier actions have been fed. A miss ends the run
        // and drops the frame's remaining actions.
        auto centre = engine::UiSystem::centre_of(world, a.command->name);
        if (!centre) {
          error = script_.file + ":" + std::to_string(a.command->line) +
                  ": no active object named \"" + a.command->name + "\" on frame " +
                  std::to_string(frame);
          return false;
        }
        // Keyed by command, not name, so two presses of one object keep separate points.
        pressed_at_[a.command] = *centre;
        input.pointer_down(*centre);
        break;
      }
      case K::kPressUp: {
        auto it = pressed_at_.find(a.command);
        if (it != pressed_at_.end()) {
          input.pointer_up(it->second);
          pressed_at_.erase(it);
        }
        break;
      }
      case K::kClock:
        clock_.jump_minutes(a.command->minutes);
        break;
      case K::kQuit:
        // Leaves error untouched, which tells a quit from a failed press.
        return false;
    }
  }
  return true;
}

}  // namespace po
