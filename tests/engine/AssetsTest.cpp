#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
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

TEST_F(AssetsTest, SizesWhoseHeightTheWidthCoversShareOnePicture) {
  // A line's texture: asked for at one length and at each power of two across as the line
  // thins, it comes out the same picture every time, the rasteriser fitting the width alone.
  std::ofstream(root_ / "sprites" / "streak.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='10'>"
      << "<rect width='40' height='10' rx='5' fill='#ffd080'/></svg>";
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "exact sizes" : "window");
    Assets assets(renderer_, root_.string());
    assets.set_exact_sizes(exact);
    assets.begin_frame();
    const Assets::Texture first = assets.sprite("sprites/streak.svg", 256, 32);
    ASSERT_FALSE(first.placeholder);
    EXPECT_EQ(first.width, 256);
    EXPECT_EQ(first.height, 64);
    const std::uint64_t before = assets.rasterisations();
    for (const int across : {16, 8, 4, 2, 1, 64, 32}) {
      assets.begin_frame();
      EXPECT_EQ(assets.sprite("sprites/streak.svg", 256, static_cast<float>(across)).texture,
                first.texture)
          << across;
    }
    EXPECT_EQ(assets.rasterisations(), before);
    EXPECT_EQ(assets.live_textures(), 1u);
    // Taller than the width covers, it is a picture of its own.
    assets.begin_frame();
    EXPECT_GE(assets.sprite("sprites/streak.svg", 256, 100).height, 99);
  }
}

TEST_F(AssetsTest, ASpriteThatNeverHoldsASizeKeepsTheRasterisationThatCoversIt) {
  Assets assets(renderer_, root_.string());
  // Rays behind a prize, breathing: 4% larger and back every three seconds, for ten seconds.
  std::uint64_t after_first_second = 0;
  for (int frame = 0; frame < 600; ++frame) {
    assets.begin_frame();
    const double breath = 0.5 + 0.5 * std::sin(frame / 60.0 * 2 * std::numbers::pi / 3);
    const float side = 520 * static_cast<float>(1 + 0.04 * breath);
    const Assets::Texture t = assets.sprite("sprites/dot.svg", side, side);
    EXPECT_GE(t.width + 1, static_cast<int>(side)) << frame;
    if (frame == 60)
      after_first_second = assets.rasterisations();
  }
  // Not made sharp at each size it passes, one after another.
  EXPECT_EQ(assets.rasterisations(), after_first_second);
  EXPECT_LE(assets.live_textures(), 2u);
  // Once it holds a size for a moment, that size is made exactly.
  Assets::Texture held;
  for (int frame = 0; frame < 40; ++frame) {
    assets.begin_frame();
    held = assets.sprite("sprites/dot.svg", 530, 530);
  }
  EXPECT_EQ(held.width, 530);
}

TEST_F(AssetsTest, ACopyStandingStillKeepsItsTextureWhileAnotherCopyGrows) {
  Assets assets(renderer_, root_.string());
  // Hazards of one kind: one already in place at 48 px, and every 48 frames a new one popping
  // in over six frames, drawn before it.
  Assets::Texture standing;
  for (int frame = 0; frame < 40; ++frame) {
    assets.begin_frame();
    standing = assets.sprite("sprites/dot.svg", 48, 48);
  }
  ASSERT_EQ(standing.width, 48);
  for (int frame = 0; frame < 480; ++frame) {
    assets.begin_frame();
    const int age = frame % 48;
    if (age < 6)
      assets.sprite("sprites/dot.svg", 12.0f + age * 6.0f, 12.0f + age * 6.0f);
    EXPECT_EQ(assets.sprite("sprites/dot.svg", 48, 48).texture, standing.texture) << frame;
  }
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
