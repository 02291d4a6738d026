#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <SDL.h>

#include "engine/EventTranslator.h"
#include "engine/Gamepads.h"
#include "engine/Input.h"
#include "engine/Letterbox.h"

namespace engine {

// The game in a window on the player's display: the window, its renderer, and the events the
// player makes in it (keyboard, mouse, touch, pads) turned into Input.
//
// Each frame, in this order:
//   input.begin_frame();   // the caller's: headless runs feed the same Input from a script
//   backend.poll(input);   // this frame's events into `input`
//   ... world.step() (or not, while unfocused), render to renderer() ...
//   backend.present();
//   pacer.wait();
class WindowBackend {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // Every field has an initialiser, so designated initialisers may leave any of them out.
  struct Def {
    std::string title = "Game";    // the window's title and the application name
    std::string icon_path{};       // a PNG for the window's icon; empty: the default icon
    bool fullscreen = false;       // desktop fullscreen from the start
    bool hidden = false;           // no window on screen (tests)
    LogSink log{};                 // may be empty
    EventTranslator::Def input{};  // how the player's events become Input (a phone's differ)
  };

  // Null with `error` set (when given) if SDL finds no display or cannot make a window or any
  // renderer for it.
  static std::unique_ptr<WindowBackend> create(const Def& def, std::string* error);
  ~WindowBackend();
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // Takes every event waiting since the last call and feeds `input`. Call once per frame after
  // input.begin_frame() and before the world's step; F11 and Alt+Enter are acted on here.
  void poll(Input& input);
  void present();

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // The renderer's output size in pixels, and the logical screen fitted into it.
  SDL_Point output_size() const;
  Letterbox letterbox() const;
  // Where window points land on the logical screen right now.
  ScreenMapping screen_mapping() const;

  bool quit_requested() const { return events_.quit_requested(); }
  // While false the game should pause and say so.
  bool focused() const { return events_.focused(); }

  bool fullscreen() const;
  void set_fullscreen(bool fullscreen);

  Gamepads& gamepads() { return gamepads_; }
  // Dots per inch of the display the window is on; 0 when SDL cannot tell.

 private:
  WindowBackend(SDL_Window* window, SDL_Renderer* renderer, LogSink log,
                const EventTranslator::Def& input);
  void set_icon(const std::string& icon_path);

  LogSink log_;
  // Both live from creation to destruction; the renderer goes first.
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Gamepads gamepads_;
  EventTranslator events_;
};

}  // namespace engine
