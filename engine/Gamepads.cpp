#include "engine/Gamepads.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

Gamepads::Gamepads(LogSink log) : log_(std::move(log)) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (log_) {
      log_(std::string("gamepads: no controller support (") + SDL_GetError() +
           "); pads are ignored");
    }
    return;
  }
  subsystem_ = true;
  // SDL also announces these with CONTROLLERDEVICEADDED; `open` ignores the repeat.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Gamepads::~Gamepads() {
  for (auto* pad : pads_) SDL_GameControllerClose(pad);
  if (subsystem_)
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::handle_event(const SDL_Event& event) {
  if (!subsystem_)
    return;
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    open(event.cdevice.which);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    // For removals `which` is the instance id, not the device index.
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == event.cdevice.which;
    });
    if (it == pads_.end())
      return;
    SDL_GameControllerClose(*it);
    pads_.erase(it);
  }
}

void Gamepads::rumble(float strength, double seconds) {
  // Zero strength or time stops a rumble under way; NaN counts as zero.
  const float s = strength >= 0 ? std::min(strength, 1.0f) : 0.0f;
  const double t = seconds >= 0 ? std::min(seconds, 60.0) : 0.0;
  const auto ms = static_cast<Uint32>(std::lround(t * 1000));
  // SDL takes a zero duration with a non-zero strength as "rumble until told otherwise".
  const auto level = ms == 0 ? Uint16{0} : static_cast<Uint16>(std::lround(s * 0xFFFF));
  for (auto* pad : pads_) SDL_GameControllerRumble(pad, level, level, ms);
}

void Gamepads::open(int device_index) {
  if (!SDL_IsGameController(device_index))
    return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (auto* pad : pads_) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
      return;
  }
  SDL_GameController* pad = SDL_GameControllerOpen(device_index);
  if (pad == nullptr) {
    if (log_) {
      log_(std::string("gamepads: cannot open a controller (") + SDL_GetError() +
           "); it is ignored");
    }
    return;
  }
  pads_.push_back(pad);
}

}  // namespace engine
