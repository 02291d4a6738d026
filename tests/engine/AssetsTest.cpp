#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Assets.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Assets on a software renderer as a window uses them (sizes not exact), with one sprite.
class AssetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("po_assets_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "sprites");
    std::ofstream(root_ / "sprites" / "dot.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
        << "<circle cx='5' cy='5' r='4' fill='#ffa000'/></svg>";
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }

  void TearDown() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    fs::remove_all(root_);
  }

  // The pixels of a texture copied unscaled to the top left of a cleared surface.
  std::vector<std::uint8_t> pixels_of(const Assets::Texture& t) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dst{0, 0, t.width, t.height};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
    SDL_RenderFlush(renderer_);
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
    return {p, p + static_cast<std::ptrdiff_t>(surface_->pitch) * surface_->h};
  }

  fs::path root_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(AssetsTest, AGrowingSpriteHoldsAFewTexturesAndWhatIsNoLongerDrawnIsLetGo) {
  Assets assets(renderer_, root_.string());
  // A pop: from a few pixels to 400 and back to 300 in half a second, then steady.
  std::size_t most = 0;
  for (int frame = 0; frame < 120; ++frame) {
    assets.begin_frame();
    const float size =
        frame < 20 ? 4.0f + frame * 20.0f : (frame < 30 ? 400 - (frame - 20) * 10.0f : 300);
    const Assets::Texture t = assets.sprite("sprites/dot.svg", size, size);
    ASSERT_FALSE(t.placeholder);
    // Always covers what is drawn, never by more than a bucket.
    EXPECT_GE(t.width + 1, static_cast<int>(size)) << frame;
    EXPECT_LE(t.width, static_cast<int>(size * 1.2f) + 2) << frame;
    most = std::max(most, assets.live_textures());
  }
  EXPECT_LE(most, 3u);
  // Settled: the steady size is rasterised exactly.
  assets.begin_frame();
  EXPECT_EQ(assets.sprite("sprites/dot.svg", 300, 300).width, 300);
  // Not drawn for a few seconds: nothing is kept.
  for (int frame = 0; frame < 200; ++frame) assets.begin_frame();
  EXPECT_EQ(assets.live_textures(), 0u);
  // And drawing it again just makes it anew.
  assets.begin_frame();
  EXPECT_EQ(assets.sprite("sprites/dot.svg", 300, 300).width, 300);
}

TEST_F(AssetsTest, APanelFadingInHoldsAFewShapesWhileStillPanelsKeepTheirs) {
  Assets assets(renderer_, root_.string());
  // A large panel fading in over a second, a new opacity every frame, over two still panels of
  // its size in colours of their own, drawn before and after it.
  const std::uint64_t before = assets.rasterisations();
  std::size_t most = 0;
  for (int frame = 0; frame < 60; ++frame) {
    assets.begin_frame();
    assets.rounded_rect(200, 60, 12, Color{10, 20, 30, 255}, Color{}, 0);
    const auto alpha = static_cast<std::uint8_t>(frame * 4);
    const Assets::Texture fading =
        assets.rounded_rect(200, 60, 12, Color{200, 100, 50, alpha}, Color{}, 0);
    ASSERT_FALSE(fading.placeholder);
    assets.rounded_rect(200, 60, 12, Color{40, 50, 60, 255}, Color{}, 0);
    most = std::max(most, assets.live_textures());
  }
  EXPECT_LE(most, 4u);
  // The still panels were made once each: the fade never made them be drawn again.
  EXPECT_EQ(assets.rasterisations() - before, 60u + 2u);
  // A panel drawn again in a colour of the frame before is still there.
  assets.begin_frame();
  const std::uint64_t again = assets.rasterisations();
  assets.rounded_rect(200, 60, 12, Color{200, 100, 50, 59 * 4}, Color{}, 0);
  EXPECT_EQ(assets.rasterisations(), again);
}

TEST_F(AssetsTest, ATextAtASizeLooksTheSameWhateverSizesCameBefore) {
  // One open font serves every size: switching it must leave nothing of the sizes before.
  struct Case {
    int size;
    bool bold;
    int outline;
  };
  for (const Case c : {Case{30, true, 0}, Case{30, true, 3}, Case{17, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.size) + (c.bold ? " bold" : "") + " outline " +
                 std::to_string(c.outline));
    Assets fresh(renderer_, root_.string());
    const Assets::Texture alone = fresh.text("Pumpkin 42", c.size, c.bold, c.outline);
    if (alone.placeholder)
      GTEST_SKIP() << "no font on this machine";
    const auto expected = pixels_of(alone);

    Assets used(renderer_, root_.string());
    for (const int other : {12, 55, c.size + 1}) used.text("Other", other, c.bold, c.outline);
    const Assets::Texture after = used.text("Pumpkin 42", c.size, c.bold, c.outline);
    EXPECT_EQ(after.width, alone.width);
    EXPECT_EQ(after.height, alone.height);
    EXPECT_EQ(pixels_of(after), expected);

    // Faces opened ahead on a thread (at a size of their own) draw the same.
    Assets ahead(renderer_, root_.string());
    ahead.use_fonts(Assets::open_fonts_ahead(root_.string()));
    const Assets::Texture early = ahead.text("Pumpkin 42", c.size, c.bold, c.outline);
    EXPECT_EQ(early.width, alone.width);
    EXPECT_EQ(pixels_of(early), expected);
  }
}

TEST_F(AssetsTest, FontsOpenedAheadButNeverUsedAreLetGo) {
  // No text drawn, or not even handed over (the window could not be made): everything started
  // on the thread is undone, which the leak check of the test build sees.
  {
    Assets assets(renderer_, root_.string());
    assets.use_fonts(Assets::open_fonts_ahead(root_.string()));
  }
  { auto dropped = Assets::open_fonts_ahead(root_.string()); }
  Assets after(renderer_, root_.string());
  const Assets::Texture t = after.text("Still here", 20, false);
  EXPECT_NE(t.texture, nullptr);
}

}  // namespace
}  // namespace engine
