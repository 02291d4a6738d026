/*
 * Opens the achievements and leaderboard screens over a small scene and checks them through taps,
 * the text of named objects and rendered pixels. The fixture draws with SDL's software renderer
 * into a memory surface, so no window is needed. Scores and progress go through LocalGameServices
 * into a database file in the test's scratch folder, stamped by a clock that the test moves with
 * on_day. A screen is built inside the fixture's world, where the tests look up its parts by name.
 * Pixels can be read only after picture() has rendered the world.
 */
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/LocalGameServices.h"
#include "platform/MemoryDebugLog.h"
#include "platform/ScratchDirectory.h"
#include "platform/ServiceScreens.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using engine::Vec2;

constexpr char kBoard[] = "BoardBoardBoard001";

// As long as the game's own texts get, so the layout is tried on the worst case.
GameServicesCatalogue catalogue() {
  GameServicesCatalogue c;
  c.leaderboard_id = kBoard;
  // The loop below reads fifteen titles, so this list and the loop's bound have to change
  // together.
  const char* titles[] = {"Tombstone Dodger",   "Lantern Bearer",      "Skull Skipper",
                          "Broom Ducker",       "Out of the Cauldron", "Trick, Not Treat",
                          "Sharper Than Steel", "Arrow Dodger",        "Warlock's Rival",
                          "Pumpkin Apocalypse", "Powder Keg",          "First Frost",
                          "Star Gazer",         "Pumpkin Pie",         "King of Halloween"};
  for (int i = 0; i < 15; ++i) {
    // Entries 10 to 13 count up to 25 steps; the others have a step total of 0 and are reported as
    // a percentage.
    const bool incremental = i >= 10 && i <= 13;
    c.achievements.push_back(
        {"Achievement0000" + std::to_string(100 + i), titles[i],
         incremental ? "Lose your head 50 times" : "Survive 20 seconds in the graveyard",
         incremental ? 25 : 0});
  }
  return c;
}

// The screens drawn by the software renderer over a scene with one button of its own, the way
// the headless game draws them.
class GameServicesScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come before SDL_Init, which picks the video driver. The final 0 keeps a driver already
    // set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_renderer_, nullptr) << SDL_GetError();
    // Every message from the assets is collected here and TearDown expects none, so a sprite or
    // font problem that is reported fails the test even if its own checks pass.
    assets_ = std::make_unique<engine::Assets>(
        sdl_renderer_, PO_SOURCE_DIR "/assets",
        [this](std::string_view l) { asset_log_.emplace_back(l); });
    assets_->set_exact_sizes(true);
    renderer_ = std::make_unique<engine::Renderer>(sdl_renderer_, *assets_);

    world_.add_system(ui_);
    // The builder runs again on each load_scene(0), so it must create everything the scene needs.
    // It captures the fixture to count clicks on the one button.
    world_.register_scene(0, [this](engine::World& w) {
      w.create_object("Main Camera").add<engine::Camera>().background = {40, 70, 120, 255};
      engine::Object& play = w.create_object("Play");
      const engine::UiRect rect{270, 300, 320, 96};
      auto& image = play.add<engine::UiImage>();
      image.sprite = "sprites/button_wide.svg";
      image.rect = rect;
      auto& button = play.add<engine::UiButton>();
      button.rect = rect;
      button.on_click.push_back([this] { ++scene_clicks_; });
    });
    world_.load_scene(0);
  }

  // Takes things down in the reverse order of SetUp: the renderer was built on the assets, the
  // assets on the SDL renderer, and that one draws into the surface, which is freed last.
  void TearDown() override {
    world_.clear();
    renderer_.reset();
    assets_.reset();
    SDL_DestroyRenderer(sdl_renderer_);
    SDL_FreeSurface(surface_);
    EXPECT_THAT(asset_log_, ::testing::IsEmpty());
  }

  // Every call within one test opens the same database file, so a second player sees the scores
  // that the first one posted. The clock lambda reads now_ when it is called, so on_day also
  // affects services that are already open.
  std::unique_ptr<LocalGameServices> open_as(const std::string& player) {
    LocalGameServicesDef def;
    def.path = dir_.path() / "services.sqlite3";
    def.catalogue = catalogue();
    def.player_name = player;
    auto services = std::make_unique<LocalGameServices>(def, log_, [this] { return now_; });
    services->activate();
    services->authenticate({});
    return services;
  }

  // Counts from the fixed start, not from the current time, so days may be visited in any order:
  // on_day(3) is 25 December whatever came before.
  void on_day(int day) { now_ = test::fixed_utc_now() + std::chrono::hours(24 * day); }

  void tap(Vec2 at) { test::tap(world_, at); }

  std::string text_of(const std::string& name) const {
    engine::Object* o = world_.find(name);
    return o && o->get<engine::UiText>() ? o->get<engine::UiText>()->text : "<none>";
  }

  // Renders the world and keeps the picture beside the test binaries, to be looked at.
  void picture(const std::string& name) {
    renderer_->render(world_);
    const fs::path dir = fs::path(PO_TEST_BINARY_DIR) / "service_screens";
    fs::create_directories(dir);
    std::string error;
    EXPECT_TRUE(engine::Renderer::save_screenshot(sdl_renderer_, (dir / name).string(), &error))
        << error;
  }

  // Reads what the last render left in the surface; x and y must lie within its 540 by 960 pixels.
  // The row offset uses pitch, the row's length in bytes, since rows may be padded. memcpy reads
  // the 32-bit value without assuming its alignment.
  engine::Color pixel(int x, int y) const {
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    Uint32 value;
    std::memcpy(&value, row + x * 4, 4);
    engine::Color c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  test::ScratchDirectory dir_;
  MemoryDebugLog log_;
  std::chrono::system_clock::time_point now_ = test::fixed_utc_now();
  std::vector<std::string> asset_log_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
  engine::UiSystem ui_;
  int scene_clicks_ = 0;
  // Declared last so that it is destroyed first, while the UI system and the click counter
  // declared above it still exist.
  engine::World world_;
};

TEST_F(GameServicesScreensTest, TheVeilTakesEveryPressUntilCloseIsPressed) {
  std::unique_ptr<LocalGameServices> services = open_as("jack");
  services->show_achievements_ui(world_);
  ASSERT_TRUE(service_screen_open(world_));
  services->show_leaderboard_ui(world_);  // one screen at a time
  int roots = 0;
  // Each matching name adds one, so a second screen stacked on the first would give 2.
  for (const auto& o : world_.objects()) roots += o->name() == kServiceScreenName;
  EXPECT_EQ(roots, 1);

  tap({270, 300});  // the scene's button, under the card
  tap({8, 950});    // the veil beside the card
  EXPECT_EQ(scene_clicks_, 0);
  EXPECT_TRUE(engine::UiSystem::pointer_over_ui(world_, {8, 950}));

  // centre_of gives an optional, and dereferencing it is valid only while the screen is open;
  // after closing, the veil's centre comes back empty.
  tap(*engine::UiSystem::centre_of(world_, kServiceCloseName));
  EXPECT_FALSE(service_screen_open(world_));
  EXPECT_FALSE(engine::UiSystem::centre_of(world_, kServiceVeilName));
  // The same point as before now reaches the button, which shows that the earlier tap was stopped
  // by the screen and did not simply miss.
  tap({270, 300});
  EXPECT_EQ(scene_clicks_, 1);
}

TEST_F(GameServicesScreensTest, AScreenGoesWithItsScene) {
  // The services object is a temporary that is gone after this statement, yet the screen stays
  // open: it belongs to the world, not to the services.
  open_as("jack")->show_leaderboard_ui(world_);
  ASSERT_TRUE(service_screen_open(world_));
  world_.load_scene(0);
  EXPECT_FALSE(service_screen_open(world_));
}

TEST_F(GameServicesScreensTest, TheLeaderboardRanksEachDaysBestAndPicksOutThePlayersOwn) {
  {
    // The inner block closes the rival's services before the second player opens the same file.
    std::unique_ptr<LocalGameServices> rival = open_as("pumpkin");
    for (int day = 0; day < 12; ++day) {
      on_day(day);
      // Scores fall by 7 a day, from 300 on day 0 to 300 - 11 * 7 = 223 on day 11. Each falls on a
      // different day, so all twelve count as daily bests.
      rival->report_score(300 - day * 7, kBoard, {});
    }
  }
  std::unique_ptr<LocalGameServices> services = open_as("jack");
  // Moves the clock back from day 11; the player's dates overlap the rival's, but bests are kept
  // per player and day.
  on_day(3);
  services->report_score(95, kBoard, {});
  services->report_score(140, kBoard, {});  // the same day: only the better one counts
  on_day(4);
  services->report_score(120, kBoard, {});

  services->show_leaderboard_ui(world_);
  EXPECT_EQ(text_of("ServiceTitle"), "Best Times");
  EXPECT_EQ(text_of("ServicePlayer"), "Signed in as jack   ·   best of each day");
  // Twelve rival days of 300 down to 223 seconds, then the player's 140 and 120.
  EXPECT_EQ(text_of("ServiceScore0"), "300 s");
  EXPECT_EQ(text_of("ServiceDate0"), "2026-12-22");
  EXPECT_EQ(text_of("ServiceScore9"), "237 s");
  // Rows 0 to 9 hold the top ten, ending at 300 - 9 * 7 = 237. Row 10 jumps to the player's own
  // best: twelve rival scores beat 140, so its rank is 13 and ranks 11 and 12 are not shown.
  EXPECT_EQ(text_of("ServiceRank10"), "13.");
  EXPECT_EQ(text_of("ServiceName10"), "jack");
  EXPECT_EQ(text_of("ServiceScore10"), "140 s");
  EXPECT_EQ(text_of("ServiceDate10"), "2026-12-25");
  EXPECT_EQ(text_of("ServiceScore11"), "<none>") << "the player's lesser days stay off the board";
  ASSERT_NE(world_.find("ServiceRowMine"), nullptr);

  // Has to come before the pixel checks, since it is what renders the screen into the surface.
  picture("leaderboard.png");
  // Outside the card the scene shows darkened through the veil; the card is the night purple.
  const engine::Color veiled = pixel(6, 480);
  // The scene's background has a blue of 120, so a value under 60 means that the veil has taken
  // away more than half of it.
  EXPECT_LT(veiled.b, 60);
  const engine::Color card = pixel(270, 830);
  EXPECT_GT(card.b, card.g);
}

TEST_F(GameServicesScreensTest, TheAchievementsListEveryOneWithItsStateInOrder) {
  std::unique_ptr<LocalGameServices> services = open_as("jack");
  const GameServicesCatalogue c = catalogue();
  on_day(1);
  services->report_progress(c.achievements[0].id, 100, {});
  services->report_progress(c.achievements[1].id, 100, {});
  services->report_progress(c.achievements[2].id, 50, {});
  // Reaching the full 25 steps unlocks it. With entries 0 and 1 at 100 percent that makes the 3
  // unlocked of the header; the 50 percent and the 12 steps do not count.
  services->increment(c.achievements[10].id, 25, {});
  services->increment(c.achievements[13].id, 12, {});

  services->show_achievements_ui(world_);
  EXPECT_EQ(text_of("ServicePlayer"), "Signed in as jack   ·   3 of 15 unlocked");
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(text_of("ServiceName" + std::to_string(i)), c.achievements[i].title);
  }
  EXPECT_EQ(text_of("ServiceStatus0"), "Unlocked");
  EXPECT_EQ(text_of("ServiceDate0"), "2026-12-23");
  EXPECT_EQ(text_of("ServiceStatus2"), "Locked") << "half way is still locked";
  EXPECT_EQ(text_of("ServiceStatus10"), "Unlocked");
  EXPECT_EQ(text_of("ServiceStatus11"), "0 / 25");
  EXPECT_EQ(text_of("ServiceStatus13"), "12 / 25");

  picture("achievements.png");
}

TEST_F(GameServicesScreensTest, AnEmptyLeaderboardSaysSo) {
  // The scratch folder is new for each test, so the database starts without scores from the other
  // tests.
  open_as("jack")->show_leaderboard_ui(world_);
  EXPECT_THAT(text_of("ServiceEmpty"), ::testing::HasSubstr("No times posted yet"));
  picture("leaderboard_empty.png");
}

}  // namespace
}  // namespace po
