#include <gtest/gtest.h>

#include <string>

#include "app/PauseOverlay.h"
#include "engine/Assets.h"
#include "engine/HeadlessBackend.h"

namespace {

TEST(PauseOverlay, DimsThePictureAndShowsThatTheGameWaits) {
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  ASSERT_TRUE(backend) << error;
  SDL_Renderer* r = backend->renderer();
  engine::Assets assets(r, std::string(PO_TEST_BINARY_DIR) + "/assets");
  SDL_SetRenderDrawColor(r, 200, 200, 200, 255);
  SDL_RenderClear(r);
  po::PauseOverlay(assets).draw(backend->letterbox());
  backend->present();

  // A corner far from the words is only dimmed.
  const engine::Color corner = backend->pixel(10, 10);
  EXPECT_LT(corner.r, 120);
  // The pause sign and the word stand out in the middle of the screen.
  int bright = 0;
  for (int y = 380; y < 620; ++y) {
    for (int x = 150; x < 390; ++x) bright += backend->pixel(x, y).r > 180;
  }
  EXPECT_GT(bright, 500);
}

}  // namespace
