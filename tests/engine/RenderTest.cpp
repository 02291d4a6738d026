#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SpriteFragments.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/WindowBackend.h"
#include "engine/World.h"

namespace engine {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kMagenta{255, 0, 255, 255};
constexpr Color kBackground{10, 20, 30, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kYellow{255, 255, 0, 255};

// A software renderer drawing into a plain surface, with sprites written into a temporary asset
// folder: the pixels read back are exactly what a window would show.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("po_render_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "sprites");
    write_square("red", "#ff0000");
    write_square("blue", "#0000ff");
    use_output(540, 960);
    Object& cam = world_.create_object("Main Camera");
    camera_ = &cam.add<Camera>();
    camera_->background = kBackground;
  }

  void TearDown() override {
    renderer_.reset();
    assets_.reset();
    if (sdl_renderer_)
      SDL_DestroyRenderer(sdl_renderer_);
    if (surface_)
      SDL_FreeSurface(surface_);
    std::filesystem::remove_all(root_);
  }

  // Four colours, one a quarter: red top left, blue top right, green bottom left, yellow bottom
  // right; where a piece of it lands shows which part of the picture it carries.
  void write_quarters(const std::string& name) {
    std::ofstream(root_ / "sprites" / (name + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
        << "<rect width='5' height='5' fill='#ff0000'/>"
        << "<rect x='5' width='5' height='5' fill='#0000ff'/>"
        << "<rect y='5' width='5' height='5' fill='#00ff00'/>"
        << "<rect x='5' y='5' width='5' height='5' fill='#ffff00'/></svg>";
  }

  void write_square(const std::string& name, const std::string& fill) {
    std::ofstream(root_ / "sprites" / (name + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
        << "<rect width='10' height='10' fill='" << fill << "'/></svg>";
  }

  void use_output(int width, int height) {
    renderer_.reset();
    assets_.reset();
    if (sdl_renderer_)
      SDL_DestroyRenderer(sdl_renderer_);
    if (surface_)
      SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_renderer_, nullptr) << SDL_GetError();
    assets_ = std::make_unique<Assets>(sdl_renderer_, root_.string(),
                                       [this](std::string_view line) { log_.emplace_back(line); });
    renderer_ = std::make_unique<Renderer>(sdl_renderer_, *assets_);
  }

  SpriteRenderer& sprite(const std::string& name, Vec2 at, Vec2 size, int layer = 0,
                         int order = 0) {
    Object& o = world_.create_object(name);
    o.set_local_position(at);
    auto& s = o.add<SpriteRenderer>();
    s.sprite = "sprites/" + name + ".svg";
    s.size = size;
    s.sorting_layer = layer;
    s.order = order;
    return s;
  }

  Color pixel(int x, int y) const {
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    Uint32 value;
    std::memcpy(&value, row + x * 4, 4);
    Color c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    c.a = 255;
    return c;
  }

  void render() { renderer_->render(world_); }

  // Every pixel of the output, to compare one frame with another.
  std::vector<Color> frame() const {
    std::vector<Color> all;
    all.reserve(static_cast<std::size_t>(surface_->w) * surface_->h);
    for (int y = 0; y < surface_->h; ++y) {
      for (int x = 0; x < surface_->w; ++x) all.push_back(pixel(x, y));
    }
    return all;
  }

  // The most any channel of any pixel differs between two frames.
  static int worst_difference(const std::vector<Color>& a, const std::vector<Color>& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      worst = std::max(
          {worst, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
    }
    return worst;
  }

  // A picture of `width`×`height` in one colour, stretched to whatever size it is drawn at.
  void write_plate(const std::string& name, const std::string& fill, int width, int height) {
    std::ofstream(root_ / "sprites" / (name + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << height
        << "' preserveAspectRatio='none'><rect width='" << width << "' height='" << height
        << "' fill='" << fill << "'/></svg>";
  }

  std::filesystem::path root_;
  std::vector<std::string> log_;
  World world_;
  Camera* camera_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RenderTest, ASpriteLandsWhereTheCameraPutsIt) {
  // 96 logical pixels per unit: (1, 2) is 96 right of and 192 above the screen's centre.
  sprite("red", {1, 2}, {0.5f, 0.5f});
  render();
  EXPECT_EQ(pixel(366, 288), kRed);
  EXPECT_EQ(pixel(366 + 20, 288 - 20), kRed);
  EXPECT_EQ(pixel(366 + 30, 288), kBackground);
  EXPECT_EQ(pixel(270, 480), kBackground);

  camera_->object().set_local_position({1, 2});
  render();
  EXPECT_EQ(pixel(270, 480), kRed);
  EXPECT_EQ(pixel(366, 288), kBackground);
  EXPECT_TRUE(log_.empty());
}

TEST_F(RenderTest, ASpriteFollowsItsObjectsRotationScaleAndPivot) {
  Object& parent = world_.create_object("arm");
  parent.set_local_position({0, 0});
  parent.set_local_rotation(90);  // counter-clockwise: local +x points up on screen
  parent.set_local_scale({2, 2});
  auto& s = parent.add<SpriteRenderer>();
  s.sprite = "sprites/red.svg";
  s.size = {0.5f, 0.25f};
  s.pivot_offset = {1, 0};
  render();
  // Centre at 2 units up; 1 unit long across the arm (now vertical), 0.5 wide.
  EXPECT_EQ(pixel(270, 480 - 192), kRed);
  EXPECT_EQ(pixel(270 + 20, 480 - 192 - 40), kRed);
  EXPECT_EQ(pixel(270 + 40, 480 - 192), kBackground);
  EXPECT_EQ(pixel(270, 480), kBackground);
}

struct OverlapCase {
  const char* what;
  int red_layer, red_order, blue_layer, blue_order;
  Color on_top;
};

TEST_F(RenderTest, OverlappingSpritesDrawByLayerThenOrderThenCreation) {
  const OverlapCase cases[] = {
      {"a higher layer wins over any order", 1, -5, 0, 100, kRed},
      {"a higher order wins within a layer", 0, 3, 0, 2, kRed},
      {"the later created wins a tie", 0, 0, 0, 0, kBlue},
      {"negative layers draw below", -1, 9, 0, 0, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer& red = sprite("red", {0, 0}, {1, 1}, c.red_layer, c.red_order);
    SpriteRenderer& blue = sprite("blue", {0, 0}, {1, 1}, c.blue_layer, c.blue_order);
    render();
    EXPECT_EQ(pixel(270, 480), c.on_top);
    world_.destroy(red.object());
    world_.destroy(blue.object());
    world_.step();
  }
}

TEST_F(RenderTest, InvisibleInactiveAndTransparentSpritesDrawNothing) {
  sprite("red", {-2, 0}, {1, 1}).visible = false;
  sprite("red", {0, 0}, {1, 1}).object().set_active(false);
  sprite("red", {2, 0}, {1, 1}).tint.a = 0;
  render();
  for (int x : {270 - 192, 270, 270 + 192}) EXPECT_EQ(pixel(x, 480), kBackground);
}

TEST_F(RenderTest, AWideOutputGetsBlackBarsAndAHighOutputGetsSharperNotSmallerSprites) {
  use_output(1080, 1920);
  sprite("red", {0, 0}, {1, 1});
  render();
  // Twice the output pixels: the unit square spans 192 pixels around the centre.
  EXPECT_EQ(pixel(540 + 90, 960 - 90), kRed);
  EXPECT_EQ(pixel(540 + 100, 960), kBackground);

  use_output(1000, 960);
  render();
  // The 540-wide screen sits in the middle, 230 pixels of bar either side.
  EXPECT_EQ(pixel(100, 480), kBlack);
  EXPECT_EQ(pixel(1000 - 100, 480), kBlack);
  EXPECT_EQ(pixel(240, 480), kBackground);
  EXPECT_EQ(pixel(500, 480), kRed);
}

TEST_F(RenderTest, AMissingSpriteLogsOnceAndShowsMagenta) {
  SpriteRenderer& s = sprite("red", {0, 0}, {1, 1});
  s.sprite = "sprites/not_there.svg";
  render();
  render();
  EXPECT_EQ(pixel(270, 480), kMagenta);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("sprites/not_there.svg"), std::string::npos);
}

TEST_F(RenderTest, AnUnreadableSpriteLogsOnceAndShowsMagenta) {
  std::ofstream(root_ / "sprites" / "broken.png") << "not a picture";
  SpriteRenderer& s = sprite("red", {0, 0}, {1, 1});
  s.sprite = "sprites/broken.png";
  render();
  render();
  EXPECT_EQ(pixel(270, 480), kMagenta);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(RenderTest, ASteadyFrameRasterisesNothingNew) {
  sprite("red", {0, 0}, {1, 1});
  sprite("blue", {1, 1}, {0.7f, 0.7f});
  Object& label = world_.create_object("label");
  auto& text = label.add<UiText>();
  text.rect = {270, 100, 400, 60};
  text.text = "Score 12";
  text.shadow = true;
  render();
  const auto after_first = assets_->rasterisations();
  render();
  render();
  EXPECT_EQ(assets_->rasterisations(), after_first);
}

TEST_F(RenderTest, APanelFadingInIsOneShapeTintedAndLooksTheSameOnceSteady) {
  // A backdrop fading in the way a group fades it: fill and (unseen) border alpha together.
  Object& o = world_.create_object("Backdrop");
  auto& panel = o.add<UiPanel>();
  panel.rect = {270, 480, 300, 200};
  panel.corner_radius = 12;
  const auto step = [&](int alpha) {
    const auto a = static_cast<std::uint8_t>(alpha);
    panel.color = {200, 100, 50, a};
    panel.border_color = {255, 255, 255, a};
    render();
  };
  step(0);
  // Nothing of it shows yet: it has no shape.
  EXPECT_EQ(assets_->live_textures(), 0u);
  const auto before = assets_->rasterisations();
  for (int alpha = 15; alpha <= 255; alpha += 15) step(alpha);
  // The white shape, once: not a shape per step.
  EXPECT_LE(assets_->rasterisations() - before, 1u);
  const std::vector<Color> tinted = frame();
  for (int i = 0; i < 31; ++i) step(255);
  // Steady in its own colour: the white shape went as that one was made, not a second later.
  EXPECT_EQ(assets_->live_textures(), 1u);
  // Only the antialiased rim rounds differently, the tint applied after the coverage.
  EXPECT_LE(worst_difference(tinted, frame()), 2);
  const Color centre = pixel(surface_->w / 2, surface_->h / 2);
  EXPECT_EQ(centre.r, 200);
  EXPECT_EQ(centre.g, 100);
  EXPECT_EQ(centre.b, 50);
}

TEST_F(RenderTest, ABarFillingUpIsCutFromAShapePerDoublingAndLooksLikeItsExactShape) {
  // A countdown's bar: 14 px high with round ends, a little wider every frame, over a track.
  Object& o = world_.create_object("Bar");
  auto& bar = o.add<UiPanel>();
  bar.color = {255, 138, 36, 255};
  bar.corner_radius = 7;
  struct Case {
    const char* name;
    float border;
    int off_by;  // the most a channel may differ from the exact shape's
  };
  // A border's right end is stroked at another distance from the left in the wider shape, and
  // rounds a level differently here and there.
  for (const Case c : {Case{"plain", 0, 0}, Case{"with a border", 2, 1}}) {
    SCOPED_TRACE(c.name);
    bar.border_width = c.border;
    bar.border_color = {90, 30, 10, 255};
    const auto fill_to = [&](float width) {
      bar.rect = {50 + width / 2, 100, width, 14};
      render();
    };
    const auto before = assets_->rasterisations();
    for (float width = 1; width <= 440; width += 1.47f) fill_to(width);
    // Its exact shapes only while narrower than its two ends, then one per doubling: a few
    // dozen, not one for each of the 300 frames.
    EXPECT_LE(assets_->rasterisations() - before, 30u);
    const std::vector<Color> cut = frame();
    // Held at its width, it is drawn from its exact shape again: the same pixels.
    for (int i = 0; i < 31; ++i) fill_to(bar.rect.width);
    EXPECT_LE(worst_difference(cut, frame()), c.off_by);
    // Cut at an odd width between doublings, it is still its exact shape.
    fill_to(301);
    fill_to(302.4f);
    const std::vector<Color> cut_302 = frame();
    for (int i = 0; i < 31; ++i) fill_to(302.4f);
    EXPECT_LE(worst_difference(cut_302, frame()), c.off_by);
  }
}

TEST_F(RenderTest, ALargePanelIsDrawnFromItsCornersAndEdgesAndLooksAsItsShapeWould) {
  // A dialog's plate over the game: round corners, a border or none, see-through or not.
  std::ofstream(root_ / "sprites" / "dusk.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='540' height='960'>"
      << "<linearGradient id='g' x2='0' y2='1'><stop offset='0' stop-color='#102080'/>"
      << "<stop offset='1' stop-color='#ff9020'/></linearGradient>"
      << "<rect width='540' height='960' fill='url(#g)'/></svg>";
  sprite("dusk", {0, 0}, {5.625f, 10});
  Object& o = world_.create_object("Plate");
  auto& plate = o.add<UiPanel>();
  plate.rect = {270, 480, 460, 640};
  plate.corner_radius = 32;
  plate.border_color = {255, 200, 120, 255};
  struct Case {
    const char* name;
    Color fill;
    float border;
  };
  const Case cases[] = {
      {"opaque", {26, 15, 61, 255}, 0},
      {"see-through with a border", {26, 15, 61, 245}, 5},
      {"a border alone", {0, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plate.color = c.fill;
    plate.border_width = c.border;
    assets_->set_exact_sizes(true);
    render();
    const std::vector<Color> shaped = frame();
    assets_->set_exact_sizes(false);
    render();
    EXPECT_LE(worst_difference(shaped, frame()), 2);
    // Its shape is its corners and edges alone: another size of it is not a picture more.
    const auto before = assets_->rasterisations();
    plate.rect.width = 470;
    render();
    plate.rect.width = 460;
    EXPECT_EQ(assets_->rasterisations(), before);
  }
}

TEST_F(RenderTest, APlainRectangleIsFilledWithoutAShapeAndLooksAsItsShapeWould) {
  // A veil over the game: square corners, no border, see-through or not.
  // The game under it: a night sky from dark blue to orange.
  std::ofstream(root_ / "sprites" / "dusk.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='540' height='960'>"
      << "<linearGradient id='g' x2='0' y2='1'><stop offset='0' stop-color='#102080'/>"
      << "<stop offset='1' stop-color='#ff9020'/></linearGradient>"
      << "<rect width='540' height='960' fill='url(#g)'/></svg>";
  sprite("dusk", {0, 0}, {5.625f, 10});
  Object& o = world_.create_object("Veil");
  auto& veil = o.add<UiPanel>();
  veil.rect = {270, 480, 540, 960};
  veil.corner_radius = 0;
  for (const std::uint8_t alpha : {255, 190, 40}) {
    SCOPED_TRACE(static_cast<int>(alpha));
    veil.color = {8, 4, 22, alpha};
    assets_->set_exact_sizes(true);
    render();
    const std::vector<Color> shaped = frame();
    assets_->set_exact_sizes(false);
    for (int i = 0; i < 3; ++i) render();
    // The rasterised shape keeps its colour a little off where it is faint (a level or two,
    // from its alpha): the fill is the colour itself.
    EXPECT_LE(worst_difference(shaped, frame()), 2);
    // Held a while: of the textures only the picture under it is left, and not even that under
    // an opaque veil, which hides it.
    for (int i = 0; i < 100; ++i) render();
    EXPECT_EQ(assets_->live_textures(), alpha == 255 ? 0u : 1u);
  }
}

TEST_F(RenderTest, AnOpaquePictureOverTheWholeScreenHidesWhatIsUnderIt) {
  write_plate("sky", "#00ff00", 540, 960);
  sprite("red", {0, 0}, {1, 1});
  Object& under = world_.create_object("Under");
  auto& panel = under.add<UiPanel>();
  panel.rect = {270, 480, 200, 100};
  panel.color = {0, 0, 255, 255};
  panel.order = 1;
  Object& cover = world_.create_object("Sky");
  auto& sky = cover.add<UiImage>();
  sky.sprite = "sprites/sky.svg";
  sky.rect = {270, 480, 540, 960};
  sky.order = 2;
  Object& over = world_.create_object("Over");
  auto& mark = over.add<UiPanel>();
  mark.rect = {40, 40, 20, 20};
  mark.color = {255, 0, 255, 255};
  mark.order = 3;

  struct Case {
    const char* name;
    Color tint;
    Vec2 size;
    bool hides;
  };
  const Case cases[] = {
      {"see-through", {255, 255, 255, 200}, {540, 960}, false},
      {"opaque and whole", {255, 255, 255, 255}, {540, 960}, true},
      {"short of the edges", {255, 255, 255, 255}, {500, 960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sky.tint = c.tint;
    sky.rect.width = c.size.x;
    sky.rect.height = c.size.y;
    render();
    // What is over it always shows.
    EXPECT_EQ(pixel(40, 40), kMagenta);
    if (c.hides) {
      EXPECT_EQ(pixel(270, 480), kGreen);
      // What only the hidden things drew is let go as soon as they are hidden: the sky and the
      // mark are left.
      EXPECT_EQ(assets_->live_textures(), 2u);
    } else {
      EXPECT_EQ(assets_->live_textures(), 4u);
    }
  }
}

// A full-screen advertisement first closes a plain night over the game, then shows on it: the
// night hides the world as an opaque picture does, and what only the screen over it drew goes
// before the world's pictures are made again when it has gone.
TEST_F(RenderTest, AnOpaqueRectangleOverTheWholeScreenHidesWhatIsUnderItToo) {
  sprite("red", {0, 0}, {1, 1});
  Object& night_object = world_.create_object("Night");
  auto& night = night_object.add<UiPanel>();
  night.rect = {270, 480, 540, 960};
  night.color = {0, 0, 255, 200};
  night.corner_radius = 0;
  night.order = 1;
  Object& art = world_.create_object("Art");
  auto& mark = art.add<UiImage>();
  mark.sprite = "sprites/blue.svg";
  mark.rect = {40, 40, 20, 20};
  mark.order = 2;

  render();  // see-through: the world shows, and its red square is kept
  EXPECT_EQ(assets_->live_textures(), 2u);
  night.color.a = 255;
  render();
  EXPECT_EQ(pixel(270, 480), kBlue);
  EXPECT_EQ(assets_->live_textures(), 1u) << "the red square under the night is let go";
  // Rounded, it does not cover the corners, and hides nothing.
  night.corner_radius = 8;
  render();
  EXPECT_EQ(pixel(270, 480), kBlue);
  EXPECT_EQ(assets_->live_textures(), 3u);
  night.corner_radius = 0;
  render();

  // The night and its art go: the mark's picture is let go before the red one is made again.
  night_object.set_active(false);
  art.set_active(false);
  render();
  EXPECT_EQ(pixel(270, 480), kRed);
  EXPECT_EQ(assets_->live_textures(), 1u);
}

TEST_F(RenderTest, ANewScenesFirstFrameLetsGoOfWhatOnlyTheSceneBeforeDrew) {
  write_plate("sky", "#00ff00", 540, 960);
  auto scene = [this](std::vector<std::string> sprites) {
    return [this, sprites](World&) {
      Object& cam = world_.create_object("Main Camera");
      cam.add<Camera>().background = kBackground;
      for (std::size_t i = 0; i < sprites.size(); ++i) {
        const float side = sprites[i] == "sky" ? 10 : sprites[i] == "red" ? 2 : 1;
        sprite(sprites[i], {0, 0}, {side * (sprites[i] == "sky" ? 0.5625f : 1), side},
               static_cast<int>(i));
      }
    };
  };
  world_.register_scene(0, scene({"sky", "red", "blue"}));
  world_.register_scene(1, scene({"sky", "blue"}));
  world_.load_scene(0);
  world_.step();
  for (int i = 0; i < 3; ++i) render();
  EXPECT_EQ(assets_->live_textures(), 3u);
  const auto drawn = assets_->rasterisations();
  world_.load_scene(1);
  world_.step();
  render();
  // The sky and blue are drawn again from what was kept; red is gone at once.
  EXPECT_EQ(assets_->rasterisations(), drawn);
  EXPECT_EQ(assets_->live_textures(), 2u);
  EXPECT_EQ(pixel(2, 480), kGreen);
  EXPECT_EQ(pixel(270, 480), kBlue);
}

TEST_F(RenderTest, ATextDrawsInItsColourInsideItsRectangle) {
  Object& label = world_.create_object("label");
  auto& text = label.add<UiText>();
  text.rect = {270, 200, 500, 80};
  text.text = "██████";  // full blocks: solid ink to look for
  text.font_size = 48;
  text.color = kGreen;
  render();
  int green = 0;
  for (int x = 20; x < 520; ++x) green += pixel(x, 200) == kGreen;
  EXPECT_GT(green, 50);
  for (int x = 0; x < 540; x += 4) EXPECT_EQ(pixel(x, 300), kBackground);
  EXPECT_TRUE(log_.empty());
}

TEST_F(RenderTest, ATextsShadowOutlineAndLettersEachShowInTheirOwnColourAndFade) {
  Object& label = world_.create_object("label");
  auto& text = label.add<UiText>();
  text.rect = {270, 200, 500, 80};
  text.text = "█";
  text.font_size = 60;
  text.color = kGreen;
  text.shadow = true;
  text.shadow_color = kRed;
  text.shadow_offset = {8, 8};
  text.outline = 3;
  text.outline_color = kBlue;
  render();
  int right = 0;  // the letter's last column along its middle row
  for (int x = 0; x < 540; ++x) {
    if (pixel(x, 200) == kGreen)
      right = x;
  }
  ASSERT_GT(right, 270);
  EXPECT_EQ(pixel(right - 5, 200), kGreen);
  EXPECT_EQ(pixel(right + 2, 200), kBlue) << "the outline just outside the letter";
  EXPECT_EQ(pixel(right + 7, 200), kRed) << "the shadow past the outline";

  // The shadow faded away entirely, the letters half.
  text.shadow_color.a = 0;
  text.color.a = 128;
  render();
  int red = 0;
  for (int y = 150; y < 250; ++y) {
    for (int x = 200; x < 340; ++x) red += pixel(x, y).r > 200 && pixel(x, y).g < 50;
  }
  EXPECT_EQ(red, 0);
  const Color half = pixel(right - 10, 200);
  EXPECT_NEAR(half.g, (255 + kBackground.g) / 2, 2);
  EXPECT_NEAR(half.r, kBackground.r / 2, 2);
  EXPECT_NEAR(half.b, kBackground.b / 2, 2);
}

TEST_F(RenderTest, ATextShimmeringThroughColoursShowsEachWithoutRenderingOneAFrame) {
  Object& label = world_.create_object("label");
  auto& text = label.add<UiText>();
  text.rect = {270, 200, 500, 80};
  text.text = "██████";
  text.font_size = 48;
  text.color = kGreen;
  render();
  render();
  const std::uint64_t steady = assets_->rasterisations();
  for (int i = 0; i < 90; ++i) {
    text.color =
        Color{static_cast<std::uint8_t>(i * 2), 255, static_cast<std::uint8_t>(200 - i), 255};
    render();
    ASSERT_EQ(pixel(270, 200), text.color) << "frame " << i;
  }
  EXPECT_LE(assets_->rasterisations(), steady + 2);
  // Settled on a colour, it is drawn in that colour's own picture.
  for (int i = 0; i < 40; ++i) render();
  EXPECT_EQ(pixel(270, 200), text.color);
}

TEST_F(RenderTest, TheFocusRingGoesAroundTheFocusedButtonOnlyOnceTheKeysAreUsed) {
  UiSystem ui;
  world_.add_system(ui);
  Object& o = world_.create_object("Button");
  auto& image = o.add<UiImage>();
  image.sprite = "sprites/blue.svg";
  image.rect = {270, 480, 200, 100};
  o.add<UiButton>().rect = image.rect;
  // Left of the button on its middle row: where the ring passes, a few pixels clear of it.
  auto warm_pixels = [this] {
    int warm = 0;
    for (int x = 140; x < 170; ++x) {
      const Color c = pixel(x, 480);
      warm += c.r > 150 && c.r > c.b + 60;
    }
    return warm;
  };
  world_.step();
  render();
  EXPECT_EQ(warm_pixels(), 0) << "no ring before a key is used";
  const std::vector<Color> inside_before = {pixel(180, 480), pixel(270, 440), pixel(340, 500)};

  world_.input().begin_frame();
  world_.input().press_key(Key::Tab);
  world_.step();
  render();
  EXPECT_GE(warm_pixels(), 4);
  EXPECT_EQ((std::vector<Color>{pixel(180, 480), pixel(270, 440), pixel(340, 500)}), inside_before)
      << "the ring leaves the button's face alone";
  for (int x = 0; x < 540; x += 6) EXPECT_EQ(pixel(x, 380), kBackground) << x;

  world_.input().release_key(Key::Tab);
  world_.input().begin_frame();
  world_.input().pointer_down({10, 10});
  world_.step();
  render();
  EXPECT_EQ(warm_pixels(), 0) << "a pointer press hides it";
}

TEST_F(RenderTest, ALineHasNoGapAtItsCorner) {
  Object& o = world_.create_object("line");
  auto& line = o.add<LineRenderer>();
  line.points = {{-2, 0}, {0, 0}, {0, 2}};
  line.width = 0.5f;
  line.start_color = line.end_color = kGreen;
  render();
  // The outer corner, a quarter unit beyond both edges' ends, is filled by the mitre.
  EXPECT_EQ(pixel(270 + 20, 480 + 20), kGreen);
  EXPECT_EQ(pixel(270 - 96, 480), kGreen);
  EXPECT_EQ(pixel(270, 480 - 96), kGreen);
  EXPECT_EQ(pixel(270 - 96, 480 - 60), kBackground);
}

TEST_F(RenderTest, ALineDrawnInMemoryLooksAsSdlDrawsIt) {
  // A glow like the trail's: see-through along both long edges, solid along the middle.
  std::ofstream(root_ / "sprites" / "glow.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='16' "
         "preserveAspectRatio='none'><defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#fff' stop-opacity='0'/>"
         "<stop offset='0.5' stop-color='#fff' stop-opacity='1'/>"
         "<stop offset='1' stop-color='#fff' stop-opacity='0'/></linearGradient></defs>"
         "<rect width='64' height='16' fill='url(#g)'/></svg>";
  // Something under the lines, for them to blend onto.
  sprite("blue", {0.5f, -0.5f}, {3, 3});
  std::vector<Vec2> arc;
  for (int i = 0; i <= 100; ++i) {
    const float a = static_cast<float>(i) * 3 * std::numbers::pi_v<float> / 180;
    arc.push_back({1.43f * std::cos(a), -0.8f + 1.43f * std::sin(a)});
  }
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    float width;
    float end_width;
    const char* texture;
    Color start;
    Color end;
  };
  const Case cases[] = {
      {"a glowing arc brightening along its length", arc, 0.3f, 0.3f, "sprites/glow.svg",
       Color{255, 170, 40, 40}, Color{255, 214, 90, 255}},
      {"a plain line narrowing and running off the screen",
       {{-1, -1}, {2, 1.5f}, {4, 6}},
       0.4f,
       0.05f,
       "",
       Color{255, 0, 0, 200},
       kGreen},
      {"a see-through line doubling back over itself",
       {{-1.5f, 0}, {1.5f, 0}, {-1, 0.25f}},
       0.5f,
       0.5f,
       "",
       Color{255, 255, 0, 150},
       Color{255, 255, 0, 150}},
  };
  for (const bool letterboxed : {false, true}) {
    use_output(letterboxed ? 700 : 540, 960);
    render();
    const std::vector<Color> without = frame();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (letterboxed ? ", letterboxed" : ""));
      Object& o = world_.create_object("line");
      auto& line = o.add<LineRenderer>();
      line.points = c.points;
      line.width = c.width;
      line.end_width = c.end_width;
      line.texture = c.texture;
      line.start_color = c.start;
      line.end_color = c.end;
      ASSERT_TRUE(renderer_->lines_in_memory()) << "the default with a software renderer";
      render();
      const std::vector<Color> in_memory = frame();
      renderer_->set_lines_in_memory(false);
      render();
      const std::vector<Color> by_sdl = frame();
      renderer_->set_lines_in_memory(true);
      int drawn = 0;
      int worst = 0;
      for (std::size_t i = 0; i < by_sdl.size(); ++i) {
        drawn += by_sdl[i] != without[i];
        for (auto channel : {&Color::r, &Color::g, &Color::b}) {
          worst = std::max(worst, std::abs(in_memory[i].*channel - by_sdl[i].*channel));
        }
      }
      EXPECT_GT(drawn, 1000) << "the line shows";
      // The same pixels, the same colours; only the last blend rounds its own way.
      EXPECT_LE(worst, 3);
      if (letterboxed) {
        EXPECT_EQ(pixel(20, 480), kBlack) << "nothing of the line reaches the bars";
        EXPECT_EQ(pixel(690, 300), kBlack);
      }
      world_.destroy(o);
      world_.step();
    }
  }
}

TEST_F(RenderTest, ALineDrawnAgainUnchangedLooksTheSameAndAChangeShowsAtOnce) {
  sprite("blue", {0.5f, -0.5f}, {3, 3});
  // A trail and the one fading under it, as the game has them.
  auto line = [&](float radius, float width, Color end) -> LineRenderer& {
    auto& l = world_.create_object("line").add<LineRenderer>();
    for (int i = 0; i <= 90; ++i) {
      const float a = static_cast<float>(i) * 4 * std::numbers::pi_v<float> / 180;
      l.points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    l.width = l.end_width = width;
    l.start_color = Color{255, 170, 40, 40};
    l.end_color = end;
    return l;
  };
  LineRenderer& live = line(1.43f, 0.3f, Color{255, 214, 90, 255});
  LineRenderer& fading = line(1.5f, 0.2f, Color{255, 214, 90, 200});
  // What a renderer that has kept nothing draws.
  auto afresh = [&] {
    Renderer fresh(sdl_renderer_, *assets_);
    fresh.render(world_);
    return frame();
  };
  const std::vector<Color> first = afresh();
  // Drawn, drawn the same (kept), then laid from what was kept.
  for (int i = 0; i < 3; ++i) {
    render();
    EXPECT_TRUE(frame() == first) << "frame " << i;
  }
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"the fading trail thins", [&] { fading.width = fading.end_width = 0.19f; }},
      {"the live trail grows",
       [&] {
         live.points.push_back({1.2f, -0.8f});
       }},
      {"the fading trail goes", [&] { fading.visible = false; }},
      {"it comes back", [&] { fading.visible = true; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    render();
    render();  // kept by now
    c.make();
    render();
    const std::vector<Color> seen = frame();
    EXPECT_TRUE(seen == afresh());
    EXPECT_FALSE(seen == first);
  }
}

TEST_F(RenderTest, TheScreenIsClearedUnlessAnOpaqueBackdropCoversAllOfIt) {
  write_plate("backdrop", "#ff0000", 540, 960);
  SpriteRenderer& backdrop = sprite("backdrop", {0, 0}, {5.625f, 10});
  // The last frame leaves blue at the screen's edges, where a backdrop that does not reach
  // them would let it show through an uncleared screen.
  auto& edges = sprite("blue", {0, 0}, {5.625f, 10}, 1);
  render();
  ASSERT_EQ(pixel(2, 2), kBlue);
  edges.visible = false;
  render();
  for (const auto& [x, y] : {std::pair{0, 0}, {539, 0}, {0, 959}, {539, 959}, {270, 480}})
    EXPECT_EQ(pixel(x, y), kRed) << x << "," << y;

  struct Case {
    const char* name;
    Vec2 at;
    float turn;
    Vec2 scale;
    Color tint;
    int x;  // a pixel the backdrop leaves to the background, or lets it show through
    int y;
  };
  const Case cases[] = {
      {"moved half a unit right", {0.5f, 0}, 0, {1, 1}, Color{}, 10, 480},
      {"turned a little", {0, 0}, 5, {1, 1}, Color{}, 2, 2},
      {"shrunk a little", {0, 0}, 0, {0.9f, 0.9f}, Color{}, 2, 480},
      {"half see-through", {0, 0}, 0, {1, 1}, Color{255, 255, 255, 128}, 270, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backdrop.object().set_local_position(c.at);
    backdrop.object().set_local_rotation(c.turn);
    backdrop.object().set_local_scale(c.scale);
    backdrop.tint = c.tint;
    edges.visible = true;
    render();
    edges.visible = false;
    render();
    const Color seen = pixel(c.x, c.y);
    EXPECT_NE(seen, kBlue) << "the last frame shows through";
    if (c.tint.a == 255) {
      EXPECT_EQ(seen, kBackground);
    } else {
      // Half red over the background.
      EXPECT_NEAR(seen.r, (255 + kBackground.r) / 2, 2);
      EXPECT_NEAR(seen.b, kBackground.b / 2, 2);
    }
  }
}

TEST_F(RenderTest, ParticlesDrawFromTheCosmeticSourceOnly) {
  World reference;
  Object& o = world_.create_object("sparks");
  auto& particles = o.add<ParticleSystem>();
  particles.def.burst = 50;
  particles.def.rate = 100;
  for (int i = 0; i < 10; ++i) world_.step();
  EXPECT_GT(particles.particles().size(), 50u);
  EXPECT_EQ(world_.random().next_u64(), reference.random().next_u64());
  render();
}

// One particle that stays where it is born, at the centre of the screen, living one second.
ParticleSystem& still_particle(World& world, const std::string& sprite, float start_size,
                               float end_size) {
  auto& particles = world.create_object("spark").add<ParticleSystem>();
  ParticleSystem::Def& d = particles.def;
  d.burst = 1;
  d.rate = 0;
  d.speed_min = d.speed_max = 0;
  d.lifetime_min = d.lifetime_max = 1;
  d.start_size = start_size;
  d.end_size = end_size;
  d.sprite = sprite;
  return particles;
}

testing::AssertionResult near_colour(Color got, Color want, int tolerance) {
  const int worst =
      std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
  if (worst <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
         << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

TEST_F(RenderTest, AParticleIsDrawnAtTheSizeAndColourOfItsAge) {
  write_square("white", "#ffffff");
  // Small particles come from a sheet of ready-tinted steps, large ones are tinted as drawn:
  // both show the same thing.
  struct Case {
    const char* what;
    float start_size, end_size;  // world units; 96 output pixels each
  };
  const Case cases[] = {{"small, from the sheet", 0.6f, 0.2f}, {"large, tinted", 2.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem& p = still_particle(world_, "sprites/white.svg", c.start_size, c.end_size);
    p.def.start_color = kRed;
    p.def.end_color = kBlue;
    world_.step();
    render();
    const int born_half = static_cast<int>(c.start_size * 48);
    EXPECT_TRUE(near_colour(pixel(270, 480), kRed, 12));
    EXPECT_TRUE(near_colour(pixel(270 + born_half - 3, 480 - born_half + 3), kRed, 12));
    EXPECT_EQ(pixel(270 + born_half + 3, 480), kBackground);

    for (int i = 0; i < 29; ++i) world_.step();  // half its life
    const float t = ParticleSystem::progress(p.particles().at(0));
    ASSERT_NEAR(t, 0.5f, 0.02f);
    render();
    const int half = static_cast<int>((c.start_size + (c.end_size - c.start_size) * t) * 48);
    EXPECT_TRUE(near_colour(pixel(270, 480), lerp(kRed, kBlue, t), 12));
    EXPECT_TRUE(near_colour(pixel(270 - half + 3, 480), lerp(kRed, kBlue, t), 12));
    EXPECT_EQ(pixel(270 - half - 3, 480), kBackground);
    EXPECT_EQ(pixel(270 + born_half - 3, 480 - born_half + 3), kBackground) << "it shrank";

    world_.destroy(p.object());
    world_.step();
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(RenderTest, AParticleFadesAndAGlowAddsLight) {
  write_square("white", "#ffffff");
  struct Case {
    const char* what;
    bool additive;
    Color start, end;
    Color at_half_life;  // over the background
  };
  const Case cases[] = {
      {"fading to nothing", false, kRed, {255, 0, 0, 0}, {133, 10, 15, 255}},
      {"added to what is under it", true, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 20, 30, 255}},
      {"added, half faded", true, {0, 255, 0, 255}, {0, 255, 0, 0}, {10, 148, 30, 255}},
  };
  for (const float size : {0.3f, 1.5f}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(size);
      ParticleSystem& p = still_particle(world_, "sprites/white.svg", size, size);
      p.def.additive = c.additive;
      p.def.start_color = c.start;
      p.def.end_color = c.end;
      for (int i = 0; i < 30; ++i) world_.step();
      render();
      EXPECT_TRUE(near_colour(pixel(270, 480), c.at_half_life, 12));
      world_.destroy(p.object());
      world_.step();
    }
  }
}

TEST_F(RenderTest, ABurstAgeingThroughItsLifeRasterisesOnceAndIsLetGoWhenGone) {
  auto& coins = world_.create_object("coins").add<ParticleSystem>();
  coins.def.burst = 400;
  coins.def.rate = 0;
  coins.def.looping = false;
  coins.def.lifetime_min = 0.5f;
  coins.def.lifetime_max = 1;
  coins.def.start_size = 0.3f;
  coins.def.end_size = 0.1f;
  coins.def.end_color = {255, 255, 255, 0};
  coins.def.sprite = "sprites/red.svg";
  world_.step();
  render();
  const auto after_first = assets_->rasterisations();
  const auto textures = assets_->live_textures();
  for (int i = 0; i < 50; ++i) {
    world_.step();
    render();
  }
  ASSERT_FALSE(coins.particles().empty());
  EXPECT_EQ(assets_->rasterisations(), after_first) << "every age comes from the same sheet";
  for (int i = 0; i < 150; ++i) {
    world_.step();
    render();
  }
  ASSERT_TRUE(coins.particles().empty());
  EXPECT_LT(assets_->live_textures(), textures);
  EXPECT_TRUE(log_.empty());
}

TEST_F(RenderTest, ParticlesOfAMissingSpriteLogOnceAndShowMagenta) {
  for (const float size : {0.4f, 2.0f}) {
    SCOPED_TRACE(size);
    log_.clear();
    ParticleSystem& p =
        still_particle(world_, "sprites/not_there_" + std::to_string(size) + ".svg", size, size);
    world_.step();
    render();
    world_.step();
    render();
    EXPECT_EQ(pixel(270, 480), kMagenta);
    EXPECT_EQ(log_.size(), 1u);
    world_.destroy(p.object());
    world_.step();
  }
}

TEST_F(RenderTest, ASpriteCutToAPolygonDrawsOnlyThatPartOfItsPicture) {
  write_quarters("quarters");
  // The sprite spans 2 × 2 units around the centre; the polygon is its top right quarter.
  SpriteRenderer& s = sprite("quarters", {0, 0}, {2, 2});
  s.polygon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  render();
  EXPECT_EQ(pixel(270 + 48, 480 - 48), kBlue);
  for (const auto& [x, y] :
       {std::pair{270 - 48, 480 - 48}, {270 - 48, 480 + 48}, {270 + 48, 480 + 48}}) {
    EXPECT_EQ(pixel(x, y), kBackground) << x << "," << y;
  }
  s.flip_x = true;  // mirrored as the whole sprite would be: the red quarter shows there now
  render();
  EXPECT_EQ(pixel(270 + 48, 480 - 48), kRed);
  s.flip_x = false;
  s.tint = kGreen;  // tinted as the whole sprite would be: only blue's green share, none
  s.polygon = {{-1, -1}, {1, -1}, {1, 1}};  // the lower right half, as a triangle
  render();
  EXPECT_EQ(pixel(270 + 48, 480 + 48), kGreen) << "yellow tinted green";
  EXPECT_EQ(pixel(270 - 48, 480 - 48), kBackground);
  EXPECT_TRUE(log_.empty());
}

// Broken but not yet flying (there is no physics here), the pieces draw the very picture the
// sprite did, however the sprite was turned, grown or mirrored.
TEST_F(RenderTest, LoosePiecesAtRestDrawThePictureTheyCameFrom) {
  write_quarters("quarters");
  struct Case {
    const char* what;
    float rotation;
    float scale;
    bool flip;
  };
  const Case cases[] = {
      {"plain", 0, 1, false},
      {"turned and grown", 30, 1.5f, false},
      {"mirrored and turned", -70, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer& s = sprite("quarters", {0.5f, -0.5f}, {2, 2});
    s.object().set_local_rotation(c.rotation);
    s.object().set_local_scale({c.scale, c.scale});
    s.flip_x = c.flip;
    auto& fragments = s.object().add<SpriteFragments>();
    fragments.extra_points = 6;
    fragments.prepare();
    render();
    // Inside the sprite's circle, away from its edge: what the pieces must reproduce.
    const float reach = 0.85f * 96 * c.scale;
    const int cx = 270 + 48;
    const int cy = 480 + 48;
    std::vector<std::pair<int, int>> inside;
    std::vector<Color> whole;
    for (int y = -100; y <= 100; y += 3) {
      for (int x = -100; x <= 100; x += 3) {
        if (std::hypot(x, y) > reach)
          continue;
        inside.emplace_back(cx + x, cy + y);
        whole.push_back(pixel(cx + x, cy + y));
      }
    }
    const auto handles = fragments.fragments();
    fragments.explode();
    world_.step();
    render();
    int same = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      same += pixel(inside[i].first, inside[i].second) == whole[i];
    }
    // The seams between pieces and the quarters' own edges may differ by a pixel's blend.
    EXPECT_GT(same, static_cast<int>(inside.size() * 95 / 100)) << same << " of " << inside.size();
    for (const auto& h : handles) {
      if (h)
        world_.destroy(*h.get());
    }
    world_.step();
  }
}

TEST_F(RenderTest, AScreenshotIsAPngOfTheWholeOutput) {
  sprite("red", {0, 0}, {1, 1});
  render();
  const std::string path = (root_ / "shot.png").string();
  std::string error;
  ASSERT_TRUE(Renderer::save_screenshot(sdl_renderer_, path, &error)) << error;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->w, 540);
  EXPECT_EQ(loaded->h, 960);
  SDL_FreeSurface(loaded);

  EXPECT_FALSE(
      Renderer::save_screenshot(sdl_renderer_, (root_ / "no/such/dir.png").string(), &error));
  EXPECT_FALSE(error.empty());
}

// In a window of XRGB8888 pixels (an X11 window at 24-bit depth), opaque pictures are made in
// the window's own format so that copying them is a plain copy of rows; every picture must still
// look as it does anywhere else, whatever its format.
TEST(RenderToAWindow, SpritesKeepTheirColoursWhateverFormatTheirTexturesTake) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto root = std::filesystem::temp_directory_path() /
                    ("po_render_window_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "sprites");
  std::ofstream(root / "sprites" / "red.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      << "<rect width='10' height='10' fill='#ff2010'/></svg>";
  std::ofstream(root / "sprites" / "glass.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      << "<rect width='10' height='10' fill='#1020ff' fill-opacity='0.5'/></svg>";
  std::string error;
  engine::WindowBackend::Def def;
  def.hidden = true;
  auto window = WindowBackend::create(def, &error);
  ASSERT_NE(window, nullptr) << error;
  const SDL_Surface* frame = SDL_GetWindowSurface(window->window());
  if (!frame || frame->format->format != SDL_PIXELFORMAT_RGB888)
    GTEST_SKIP() << "the dummy window is not XRGB8888 here";
  {
    Assets assets(window->renderer(), root.string());
    Renderer renderer(window->renderer(), assets);
    World world;
    auto& camera = world.create_object("Main Camera").add<Camera>();
    camera.background = kBackground;
    auto place = [&](const char* name, Vec2 at, Color tint) -> SpriteRenderer& {
      auto& s = world.create_object(name).add<SpriteRenderer>();
      s.object().set_local_position(at);
      s.sprite = std::string("sprites/") + name + ".svg";
      s.size = {2, 2};
      s.tint = tint;
      return s;
    };
    place("red", {-1.5f, 2}, Color{});
    place("red", {1.5f, 2}, Color{255, 255, 255, 128}).object().set_name("faded");
    place("red", {-1.5f, -2}, Color{255, 128, 255, 255}).object().set_name("tinted");
    place("glass", {1.5f, -2}, Color{});
    renderer.render(world);
    auto seen = [&](Vec2 at) {
      const Vec2 out = renderer.letterbox().to_output(camera.world_to_screen(at));
      const SDL_Rect one{static_cast<int>(out.x), static_cast<int>(out.y), 1, 1};
      Uint8 rgb[3] = {};
      EXPECT_EQ(SDL_RenderReadPixels(window->renderer(), &one, SDL_PIXELFORMAT_RGB24, rgb, 3), 0);
      return Color{rgb[0], rgb[1], rgb[2], 255};
    };
    auto near = [](Color a, Color b) {
      return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    auto mix = [](Color top, int alpha, Color under) {
      auto m = [alpha](int t, int u) {
        return static_cast<std::uint8_t>((t * alpha + u * (255 - alpha)) / 255);
      };
      return Color{m(top.r, under.r), m(top.g, under.g), m(top.b, under.b), 255};
    };
    const Color red{255, 32, 16, 255};
    EXPECT_TRUE(near(seen({-1.5f, 2}), red));
    EXPECT_TRUE(near(seen({1.5f, 2}), mix(red, 128, kBackground)));
    EXPECT_TRUE(near(seen({-1.5f, -2}), Color{255, 16, 16, 255}));
    EXPECT_TRUE(near(seen({1.5f, -2}), mix(Color{16, 32, 255, 255}, 128, kBackground)));
    // The opaque one took the window's format, the see-through one kept its alpha.
    Uint32 format = 0;
    SDL_QueryTexture(assets
                         .sprite("sprites/red.svg", 2 * 96 * renderer.letterbox().scale,
                                 2 * 96 * renderer.letterbox().scale)
                         .texture,
                     &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, SDL_PIXELFORMAT_RGB888);
    SDL_QueryTexture(assets
                         .sprite("sprites/glass.svg", 2 * 96 * renderer.letterbox().scale,
                                 2 * 96 * renderer.letterbox().scale)
                         .texture,
                     &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, SDL_PIXELFORMAT_ARGB8888);
  }
  window.reset();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
