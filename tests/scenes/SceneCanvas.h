#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Renderer.h"
#include "engine/World.h"

namespace po::test {

// A software canvas of the logical screen's size (a pixel is a logical pixel) that draws a
// world with the game's own assets and hands back its pixels. SDL's video must be initialised.
class SceneCanvas {
 public:
  SceneCanvas() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    assets_ = std::make_unique<engine::Assets>(sdl_, PO_SOURCE_DIR "/assets");
    assets_->set_exact_sizes(true);
    renderer_ = std::make_unique<engine::Renderer>(sdl_, *assets_);
  }
  ~SceneCanvas() {
    renderer_.reset();
    assets_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  SceneCanvas(const SceneCanvas&) = delete;
  SceneCanvas& operator=(const SceneCanvas&) = delete;

  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;

  // Row by row, ARGB.
  std::vector<std::uint32_t> draw(engine::World& world) {
    renderer_->render(world);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&pixels[static_cast<std::size_t>(y * kWidth)],
                  static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                  static_cast<std::size_t>(kWidth) * 4);
    }
    return pixels;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace po::test
