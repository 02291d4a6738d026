#include "engine/HeadlessBackend.h"

#include <cassert>
#include <cstring>

namespace engine {

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(std::string* error) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    if (error != nullptr)
      *error = std::string("cannot create the off-screen frame: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    if (error != nullptr)
      *error = std::string("cannot create the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<HeadlessBackend>(new HeadlessBackend(surface, renderer));
}

HeadlessBackend::~HeadlessBackend() {
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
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
