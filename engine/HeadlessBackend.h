#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "engine/Letterbox.h"
#include "engine/Math.h"

namespace engine {

// The game without a window: a software renderer drawing into a 540×960 surface in memory,
// never touching SDL's video system, so it runs with no display at all. The output is the
// logical screen itself (letterbox scale 1), which keeps screenshots identical on every
// machine. Input comes from a script, not from here.
class HeadlessBackend {
 public:
  static constexpr int kWidth = static_cast<int>(Letterbox::kLogicalWidth);
  static constexpr int kHeight = static_cast<int>(Letterbox::kLogicalHeight);

  // Null with `error` set (when given) if memory for the surface or renderer is refused.
  static std::unique_ptr<HeadlessBackend> create(std::string* error);
  ~HeadlessBackend();
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // Nothing to show; only makes sure every drawing call so far has reached the surface.
  void present();

  SDL_Point output_size() const { return {kWidth, kHeight}; }
  Letterbox letterbox() const { return Letterbox::fit(kWidth, kHeight); }

  // The frame as drawn, 32-bit RGBA; up to date after present(). Save it with IMG_SavePNG.
  SDL_Surface* surface() const { return surface_; }
  // One pixel of the frame; the calls drawn so far are flushed first.
  Color pixel(int x, int y) const;

 private:
  HeadlessBackend(SDL_Surface* surface, SDL_Renderer* renderer)
      : surface_(surface), renderer_(renderer) {}

  // Both live from creation to destruction; the renderer goes first.
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

}  // namespace engine
