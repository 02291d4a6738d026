#include "engine/StripRaster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// What an untouched pixel holds on both sides: see-through, so that the rasteriser writes over
// it as it writes over a cleared picture, and unlike anything a triangle draws here.
constexpr std::uint32_t kUntouched = 0x00ff00ffu;

// The triangles of a case, drawn through SDL's software renderer and through raster_triangles.
struct Mesh {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

SDL_Vertex vertex(float x, float y, SDL_Color c, float u = 0, float v = 0) {
  return {{x, y}, c, {u, v}};
}

// A strip along an arc as a line draws one: pairs of points across it, the colour going from
// `from` to `to` along it, the texture stretched along it.
Mesh arc_strip(float cx, float cy, float radius, float width, float degrees, int segments,
               SDL_Color from, SDL_Color to) {
  Mesh m;
  for (int i = 0; i <= segments; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(segments);
    const float a = degrees * t * std::numbers::pi_v<float> / 180;
    auto mix = [t](Uint8 p, Uint8 q) {
      return static_cast<Uint8>(std::lround(static_cast<float>(p) + (q - p) * t));
    };
    const SDL_Color c{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
    for (const float side : {-0.5f, 0.5f}) {
      const float r = radius + side * width;
      m.vertices.push_back(vertex(cx + r * std::cos(a), cy - r * std::sin(a), c, t, side + 0.5f));
    }
    if (i < segments) {
      const int k = 2 * i;
      m.indices.insert(m.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
  }
  return m;
}

// A texture like the trail's: see-through at both long edges, solid in the middle, and a warm
// gradient along; neighbouring texels differ by a few steps at most.
std::vector<std::uint32_t> glow_texture(int w, int h) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const double across = 1 - std::abs((y + 0.5) / h * 2 - 1);
    const auto alpha = static_cast<std::uint32_t>(std::lround(255 * std::min(1.0, across * 1.6)));
    for (int x = 0; x < w; ++x) {
      const auto g = static_cast<std::uint32_t>(160 + 95 * x / std::max(1, w - 1));
      pixels[static_cast<std::size_t>(y) * w + x] = alpha << 24 | 255u << 16 | g << 8 | 64u;
    }
  }
  return pixels;
}

class StripRasterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  // What SDL draws with blending off: each covered pixel holds exactly the colour SDL computed
  // for it, before any blend.
  std::vector<std::uint32_t> by_sdl(const Mesh& m, const std::vector<std::uint32_t>* texels, int tw,
                                    int th, const SDL_Rect& clip) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(target, nullptr, kUntouched);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    EXPECT_NE(r, nullptr) << SDL_GetError();
    SDL_Texture* t = nullptr;
    if (texels) {
      t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
      SDL_UpdateTexture(t, nullptr, texels->data(), tw * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r, &clip);
    SDL_RenderGeometry(r, t, m.vertices.data(), static_cast<int>(m.vertices.size()),
                       m.indices.data(), static_cast<int>(m.indices.size()));
    SDL_RenderFlush(r);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&out[static_cast<std::size_t>(y) * kWidth],
                  static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch, kWidth * 4);
    }
    if (t)
      SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return out;
  }

  std::vector<std::uint32_t> by_raster(const Mesh& m, const std::vector<std::uint32_t>* texels,
                                       int tw, int th, const SDL_Rect& clip) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth) * kHeight, kUntouched);
    const ConstPixelView texture{texels ? texels->data() : nullptr, tw, th, tw};
    raster_triangles(m.vertices, m.indices, texels ? &texture : nullptr, clip,
                     PixelView{out.data(), kWidth, kHeight, kWidth}, {0, 0});
    return out;
  }
};

// The cases of the comparison below: the geometry a line is made of, and the edge cases of
// SDL's rules. Each is drawn with the glow texture and with colours only.
struct Case {
  std::string name;
  Mesh mesh;
  SDL_Rect clip{0, 0, kWidth, kHeight};
};

std::vector<Case> comparison_cases() {
  const SDL_Color amber{255, 170, 40, 40};
  const SDL_Color gold{255, 214, 90, 255};
  std::vector<Case> cases;
  cases.push_back(
      {"a thick arc of many thin quads", arc_strip(80, 100, 60, 24, 170, 60, amber, gold)});
  cases.push_back(
      {"a thin arc, thinner than the texture", arc_strip(80, 100, 40, 3, 300, 90, gold, amber)});
  cases.push_back({"clipped to a box inside the target",
                   arc_strip(80, 100, 60, 24, 170, 30, amber, gold), SDL_Rect{30, 20, 70, 50}});
  Mesh corners;
  // Clockwise and anticlockwise, three colours, corners between pixel centres.
  corners.vertices = {vertex(10.7f, 5.2f, {255, 0, 0, 255}, 0, 0),
                      vertex(70.3f, 30.9f, {0, 255, 0, 128}, 1, 0.5f),
                      vertex(20.5f, 90.5f, {0, 0, 255, 10}, 0.2f, 1),
                      vertex(150.9f, 100.1f, {9, 99, 199, 255}, 1, 1)};
  corners.indices = {0, 1, 2, 1, 2, 3};
  cases.push_back({"both windings with colours at every corner", corners});
  Mesh grid;
  // A fan of triangles around one centre: the top-left rule shares every edge out exactly.
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 6;
    grid.vertices.push_back(vertex(80 + 50 * std::cos(a), 60 + 50 * std::sin(a),
                                   {static_cast<Uint8>(20 * i), 100, 200, 255},
                                   0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)));
  }
  grid.vertices.push_back(vertex(80, 60, {255, 255, 255, 255}, 0.5f, 0.5f));
  for (int i = 0; i < 12; ++i) grid.indices.insert(grid.indices.end(), {12, i, (i + 1) % 12});
  cases.push_back({"a fan sharing every edge", grid});
  Mesh beyond;
  // Corners off every side of the target.
  beyond.vertices = {vertex(-40.5f, -30, {200, 10, 10, 255}, 0, 0),
                     vertex(230, 60, {10, 200, 10, 255}, 1, 0.5f),
                     vertex(40, 180.5f, {10, 10, 200, 255}, 0.5f, 1)};
  beyond.indices = {0, 1, 2};
  cases.push_back({"a triangle reaching past every edge", beyond});
  return cases;
}

TEST_F(StripRasterTest, CoversTheSamePixelsAsSdlWithTheSameTexelsAndColours) {
  constexpr int kTw = 256;
  constexpr int kTh = 64;
  const std::vector<std::uint32_t> glow = glow_texture(kTw, kTh);
  // How far apart two neighbouring texels are at most, in any channel: a pixel sampling one
  // texel over differs from SDL's by no more.
  int texel_step = 0;
  for (int y = 0; y + 1 < kTh; ++y) {
    for (int x = 0; x + 1 < kTw; ++x) {
      const std::uint32_t p = glow[static_cast<std::size_t>(y) * kTw + x];
      for (const std::uint32_t q : {glow[static_cast<std::size_t>(y) * kTw + x + 1],
                                    glow[static_cast<std::size_t>(y + 1) * kTw + x]}) {
        for (int shift = 0; shift < 32; shift += 8) {
          texel_step = std::max(texel_step, std::abs(static_cast<int>(p >> shift & 0xff) -
                                                     static_cast<int>(q >> shift & 0xff)));
        }
      }
    }
  }
  for (const Case& c : comparison_cases()) {
    for (const bool textured : {true, false}) {
      SCOPED_TRACE(c.name + (textured ? ", textured" : ", colours only"));
      const auto* texels = textured ? &glow : nullptr;
      const auto expected = by_sdl(c.mesh, texels, kTw, kTh, c.clip);
      const auto got = by_raster(c.mesh, texels, kTw, kTh, c.clip);
      int covered = 0;
      int exact = 0;
      int worst = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const int x = static_cast<int>(i % kWidth);
        const int y = static_cast<int>(i / kWidth);
        ASSERT_EQ(expected[i] == kUntouched, got[i] == kUntouched)
            << "pixel " << x << "," << y << " is drawn by only one of them";
        if (expected[i] == kUntouched)
          continue;
        ++covered;
        exact += expected[i] == got[i];
        for (int shift = 0; shift < 32; shift += 8) {
          const int a = static_cast<int>(expected[i] >> shift & 0xff);
          const int b = static_cast<int>(got[i] >> shift & 0xff);
          worst = std::max(worst, std::abs(a - b));
        }
      }
      EXPECT_GT(covered, 200) << "the case draws something to compare";
      // SDL divides whole numbers where the rasteriser steps in floats: a value landing within
      // a hair of a whole number may come out one less, or one texel over.
      EXPECT_GE(exact, covered * 97 / 100) << exact << " of " << covered;
      EXPECT_LE(worst, textured ? texel_step + 1 : 1);
    }
  }
}

TEST_F(StripRasterTest, KeptRunsAndClearedTilesGiveExactlyWhatIsDrawnStraightIn) {
  constexpr int kTw = 256;
  constexpr int kTh = 64;
  const std::vector<std::uint32_t> glow = glow_texture(kTw, kTh);
  const ConstPixelView texture{glow.data(), kTw, kTh, kTw};
  const SDL_Rect whole{0, 0, kWidth, kHeight};
  // What is already there: a see-through band, so that laying over it blends.
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kWidth) * kHeight, 0);
  for (int y = 40; y < 70; ++y) {
    for (int x = 0; x < kWidth; ++x) under[static_cast<std::size_t>(y) * kWidth + x] = 0x8040a0ffu;
  }
  Mesh overlapping = arc_strip(80, 100, 60, 24, 170, 40, {255, 170, 40, 40}, {255, 214, 90, 255});
  const Mesh again = arc_strip(80, 100, 55, 30, 120, 25, {255, 255, 255, 200}, {0, 0, 255, 90});
  // A second arc over the first, in the same mesh: later triangles over earlier ones.
  const int offset = static_cast<int>(overlapping.vertices.size());
  overlapping.vertices.insert(overlapping.vertices.end(), again.vertices.begin(),
                              again.vertices.end());
  for (const int i : again.indices) overlapping.indices.push_back(i + offset);
  for (const ConstPixelView* t : {&texture, static_cast<const ConstPixelView*>(nullptr)}) {
    SCOPED_TRACE(t ? "textured" : "colours only");
    std::vector<std::uint32_t> straight = under;
    raster_triangles(overlapping.vertices, overlapping.indices, t, whole,
                     PixelView{straight.data(), kWidth, kHeight, kWidth}, {0, 0});
    StripSpans runs;
    raster_triangles(overlapping.vertices, overlapping.indices, t, whole, runs);
    std::vector<std::uint32_t> laid = under;
    lay_spans(runs, PixelView{laid.data(), kWidth, kHeight, kWidth}, {0, 0});
    EXPECT_TRUE(laid == straight) << "laying the kept runs changes the picture";

    // Into a picture full of leftovers, cleared only where drawn.
    std::vector<std::uint32_t> clear(under.size(), 0);
    raster_triangles(overlapping.vertices, overlapping.indices, t, whole,
                     PixelView{clear.data(), kWidth, kHeight, kWidth}, {0, 0});
    for (const bool by_runs : {false, true}) {
      std::vector<std::uint32_t> dirty(under.size(), 0xdeadbeefu);
      PictureTiles tiles;
      tiles.reset(kWidth, kHeight);
      const PixelView picture{dirty.data(), kWidth, kHeight, kWidth};
      if (by_runs)
        lay_spans(runs, picture, {0, 0}, &tiles);
      else
        raster_triangles(overlapping.vertices, overlapping.indices, t, whole, picture, {0, 0},
                         &tiles);
      int drawn_tiles = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
          if (tiles.drawn(x / PictureTiles::kSide, y / PictureTiles::kSide)) {
            ASSERT_EQ(dirty[i], clear[i]) << x << "," << y << (by_runs ? " by runs" : "");
          } else {
            ASSERT_EQ(clear[i], 0u) << x << "," << y << " is drawn in a tile said to be empty";
          }
        }
      }
      for (const auto d : tiles.touched) drawn_tiles += d;
      EXPECT_LT(drawn_tiles, tiles.columns * tiles.rows) << "an arc leaves tiles empty";
    }
  }
}

TEST_F(StripRasterTest, NothingIsDrawnOutsideTheClipNorForAFlatTriangle) {
  Mesh flat;
  flat.vertices = {vertex(10, 10, {255, 255, 255, 255}), vertex(50, 50, {255, 255, 255, 255}),
                   vertex(90, 90, {255, 255, 255, 255})};
  flat.indices = {0, 1, 2};
  const SDL_Rect whole{0, 0, kWidth, kHeight};
  const auto none = by_raster(flat, nullptr, 0, 0, whole);
  EXPECT_TRUE(
      std::all_of(none.begin(), none.end(), [](std::uint32_t p) { return p == kUntouched; }));
  EXPECT_EQ(triangle_bounds(flat.vertices, flat.indices, whole).w, 0);

  const SDL_Rect clip{40, 30, 50, 40};
  const Mesh arc = arc_strip(80, 100, 60, 24, 170, 30, {255, 0, 0, 255}, {0, 0, 255, 255});
  const auto clipped = by_raster(arc, nullptr, 0, 0, clip);
  const SDL_Rect box = triangle_bounds(arc.vertices, arc.indices, clip);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside_box = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (clipped[static_cast<std::size_t>(y) * kWidth + x] != kUntouched) {
        ASSERT_TRUE(inside_box) << x << "," << y << " is drawn outside the bounds";
      }
    }
  }
  EXPECT_GE(box.x, clip.x);
  EXPECT_GE(box.y, clip.y);
  EXPECT_LE(box.x + box.w, clip.x + clip.w);
  EXPECT_LE(box.y + box.h, clip.y + clip.h);
}

TEST_F(StripRasterTest, ALaterTriangleIsLaidOverAnEarlierOne) {
  // Two squares of two triangles each, the second half over the first.
  Mesh m;
  const SDL_Color red{255, 0, 0, 255};
  const SDL_Color half_blue{0, 0, 255, 128};
  m.vertices = {vertex(10, 10, red),       vertex(60, 10, red),       vertex(60, 60, red),
                vertex(10, 60, red),       vertex(30, 30, half_blue), vertex(80, 30, half_blue),
                vertex(80, 80, half_blue), vertex(30, 80, half_blue)};
  m.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  const auto got = by_raster(m, nullptr, 0, 0, {0, 0, kWidth, kHeight});
  auto at = [&](int x, int y) { return got[static_cast<std::size_t>(y) * kWidth + x]; };
  EXPECT_EQ(at(20, 20), 0xffff0000u);
  EXPECT_EQ(at(70, 70), 0x800000ffu);
  // Half blue over opaque red: opaque, half way between.
  const std::uint32_t both = at(45, 45);
  EXPECT_EQ(both >> 24, 255u);
  EXPECT_NEAR(static_cast<int>(both >> 16 & 0xff), 127, 1);
  EXPECT_NEAR(static_cast<int>(both & 0xff), 128, 1);
}

}  // namespace
}  // namespace engine
