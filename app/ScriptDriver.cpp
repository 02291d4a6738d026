#include "app/ScriptDriver.h"

#include <map>
#include <string_view>

#include "engine/Input.h"
#include "engine/UiSystem.h"
#include "engine/World.h"

namespace po {

namespace {

engine::Key key_of(std::string_view name) {
  static const std::map<std::string_view, engine::Key> keys = {
      {"left", engine::Key::Left},   {"right", engine::Key::Right},   {"up", engine::Key::Up},
      {"down", engine::Key::Down},   {"escape", engine::Key::Escape}, {"r", engine::Key::R},
      {"space", engine::Key::Space}, {"return", engine::Key::Return}};
  return keys.at(name);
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
        auto centre = engine::UiSystem::centre_of(world, a.command->name);
        if (!centre) {
          error = script_.file + ":" + std::to_string(a.command->line) +
                  ": no active object named \"" + a.command->name + "\" on frame " +
                  std::to_string(frame);
          return false;
        }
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
        return false;
    }
  }
  return true;
}

}  // namespace po
