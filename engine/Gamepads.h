#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <SDL.h>

namespace engine {

// The game controllers plugged in: those present when the game starts and any plugged in
// later. Their buttons and sticks reach the game as SDL controller events, which the window
// back end translates; this class only keeps the devices open and shakes them.
class Gamepads {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // Starts SDL's controller support; without it there are simply no pads.
  explicit Gamepads(LogSink log = {});
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens a pad on SDL_CONTROLLERDEVICEADDED and closes it on SDL_CONTROLLERDEVICEREMOVED;
  // other events are ignored.
  void handle_event(const SDL_Event& event);

  bool connected() const { return !pads_.empty(); }
  int count() const { return static_cast<int>(pads_.size()); }
  // Shakes every connected pad at `strength` 0..1 for `seconds`; pads without motors and an
  // empty list are fine. A new rumble replaces the one under way; zero stops it.
  void rumble(float strength, double seconds);

 private:
  void open(int device_index);

  LogSink log_;
  bool subsystem_ = false;
  // Open pads in the order they were plugged in; each is closed exactly once.
  std::vector<SDL_GameController*> pads_;
};

}  // namespace engine
