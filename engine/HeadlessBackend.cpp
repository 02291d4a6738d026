#include "engine/HeadlessBackend.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace engine {

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(std::string* error) {
  // Zeroed pages straight from the system, which take no memory until drawn on: most headless
  // runs take no screenshot and never draw. (SDL's own surfaces clear theirs byte by byte.)
  constexpr int kPitch = kWidth * 4;
  void* pixels = std::calloc(static_cast<std::size_t>(kPitch) * kHeight, 1);
  SDL_Surface* surface = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, kWidth, kHeight, 32,
                                                                     kPitch, SDL_PIXELFORMAT_RGBA32)
                                : nullptr;
  if (surface == nullptr) {
    if (error != nullptr)
      *error = std::string("cannot create the off-screen frame: ") + SDL_GetError();
    std::free(pixels);
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    if (error != nullptr)
      *error = std::string("cannot create the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    std::free(pixels);
    return nullptr;
  }
  return std::unique_ptr<HeadlessBackend>(new HeadlessBackend(surface, renderer));
}

HeadlessBackend::~HeadlessBackend() {
  SDL_DestroyRenderer(renderer_);
  void* pixels = surface_->pixels;
  SDL_FreeSurface(surface_);  // does not free pixels it was given
  std::free(pixels);
}

void HeadlessBackend::present() {
  // The renderer batches its calls; the surface holds the frame only once they are flushed.
  SDL_RenderFlush(renderer_);
}

Color HeadlessBackend::pixel(int x, int y) const {
  assert(x >= 0 && x < kWidth && y >= 0 && y < kHeight);
  SDL_RenderFlush(renderer_);
  Uint32 value = 0;
  std::memcpy(&value, static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4,
              sizeof value);
  Color c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace engine
