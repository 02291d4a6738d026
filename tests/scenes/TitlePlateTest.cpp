#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "scenes/Scenes.h"
#include "tests/scenes/SceneCanvas.h"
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
    game.world.add_system(ui);
    scenes::register_scenes(game.world);
    game.world.load_scene(scenes::kStartScene);
    game.world.step();
  }

  engine::UiText& title() { return *game.world.find("TitlePlate")->get<engine::UiText>(); }

  // Where the title `text` draws: the pixels that differ from the plate without a title.
  Box drawn_box(const std::string& text) {
    title().text = "";
    const std::vector<std::uint32_t> bare = canvas.draw(game.world);
    title().text = text;
    const std::vector<std::uint32_t> with = canvas.draw(game.world);
    Box box;
    for (int y = 0; y < test::SceneCanvas::kHeight; ++y) {
      for (int x = 0; x < test::SceneCanvas::kWidth; ++x) {
        const auto i = static_cast<std::size_t>(y * test::SceneCanvas::kWidth + x);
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
  test::SceneCanvas canvas;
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
