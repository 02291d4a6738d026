#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Renderer.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "scenes/Scenes.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The title plate's band on the start scene, in logical pixels: the plate is 528 wide about the
// screen's centre and its band spans 44 to 436 of the art's 480.
constexpr float kBandLeft = 270 - 528.0f * (240 - 44) / 480;
constexpr float kBandRight = 270 + 528.0f * (436 - 240) / 480;

struct Box {
  int left = 1 << 30;
  int right = -1;
  int top = 1 << 30;
  int bottom = -1;
  bool empty() const { return right < left; }
};

// The start scene drawn at the logical size, so that a pixel is a logical pixel.
class TitlePlate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  TitlePlate() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    assets_ = std::make_unique<engine::Assets>(sdl_, PO_SOURCE_DIR "/assets");
    assets_->set_exact_sizes(true);
    renderer_ = std::make_unique<engine::Renderer>(sdl_, *assets_);
    game.world.add_system(ui);
    scenes::register_scenes(game.world);
    game.world.load_scene(scenes::kStartScene);
    game.world.step();
  }
  ~TitlePlate() override {
    renderer_.reset();
    assets_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }

  engine::UiText& title() { return *game.world.find("TitlePlate")->get<engine::UiText>(); }

  std::vector<std::uint32_t> draw() {
    renderer_->render(game.world);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface_->w * surface_->h));
    for (int y = 0; y < surface_->h; ++y) {
      std::memcpy(&pixels[static_cast<std::size_t>(y * surface_->w)],
                  static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                  static_cast<std::size_t>(surface_->w) * 4);
    }
    return pixels;
  }

  // Where the title `text` draws: the pixels that differ from the plate without a title.
  Box drawn_box(const std::string& text) {
    title().text = "";
    const std::vector<std::uint32_t> bare = draw();
    title().text = text;
    const std::vector<std::uint32_t> with = draw();
    Box box;
    for (int y = 0; y < surface_->h; ++y) {
      for (int x = 0; x < surface_->w; ++x) {
        const auto i = static_cast<std::size_t>(y * surface_->w + x);
        if (bare[i] == with[i])
          continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }

  engine::UiSystem ui;
  GameWorld game;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(TitlePlate, TheTitleStaysOnItsBandWhateverItsLength) {
  // Today's title, then lengths a translation may bring.
  for (const char* text : {"Pumpkin Orbit", "Kürbis im Orbit", "L'Orbite de la Citrouille",
                           "Die Umlaufbahn des Kürbiskopfes"}) {
    const Box box = drawn_box(text);
    ASSERT_FALSE(box.empty()) << text;
    EXPECT_GE(box.left, kBandLeft) << text;
    EXPECT_LE(box.right, kBandRight) << text;
  }
}

TEST_F(TitlePlate, OnlyATitleTooLongForTheBandShrinks) {
  const Box short_title = drawn_box("Orbit");
  const Box long_title = drawn_box("Die Umlaufbahn des Kürbiskopfes");
  EXPECT_GT(short_title.bottom - short_title.top, (long_title.bottom - long_title.top) * 5 / 4)
      << "the short title keeps its full size; the long one is drawn smaller";
}

}  // namespace
}  // namespace po
