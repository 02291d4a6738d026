// The statistics screen: what its charts show of the history, the note for too few runs, and
// the way there and back. Its pictures in three languages come from the disabled test at the
// end.
#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/CatalogueLocalisation.h"
#include "platform/RunHistory.h"
#include "scenes/Palette.h"
#include "scenes/Scenes.h"
#include "tests/scenes/SceneCanvas.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

// Feeds known runs into a history, loads the real statistics scene and measures the panels and
// labels it builds. The charts are filled as the scene loads, so runs go in first, and a test that
// adds more loads the scene again. Expected heights are compared as ratios, which keeps the checks
// free of the charts' pixel sizes. The history's clock stands still at this evening hour. The
// picture test is skipped in a normal run and builds a separate world for each image.
std::chrono::system_clock::time_point halloween_night() {
  return std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + std::chrono::hours{20};
}

// The third value numbers the 20-second step in which the run ended, from one: 47 / 20 + 1 = 3 in
// whole numbers, while 19 gives 1.
RunRecord run_of(int seconds, std::string hazard = "Tombstone") {
  return {"", seconds, seconds / 20 + 1, std::move(hazard), 0, 0, false};
}

class StatsScene : public ::testing::Test {
 protected:
  StatsScene() {
    world.add_system(ui);
    world.services().provide(history);
    scenes::register_scenes(world);
  }

  // Runs are added in the order given, oldest first, on top of those already in the history. The
  // load must follow, since the scene reads the history then.
  void open(const std::vector<RunRecord>& runs) {
    for (const RunRecord& run : runs) history.add(run);
    world.load_scene(scenes::kStatsScene);
    world.step();
  }

  // A missing panel fails the test here and yields an empty one, so the caller's arithmetic goes
  // on without a null pointer. An object that is found must carry a UiPanel. The reference points
  // into the loaded scene, so fetch it again after a reload.
  const engine::UiPanel& panel(const std::string& name) {
    engine::Object* o = world.find(name);
    EXPECT_NE(o, nullptr) << name;
    static const engine::UiPanel none;
    return o ? *o->get<engine::UiPanel>() : none;
  }
  // The marker text for a missing object makes a failed comparison say which name was absent.
  std::string text(const std::string& name) {
    engine::Object* o = world.find(name);
    return o ? o->get<engine::UiText>()->text : "<missing " + name + ">";
  }
  // The rect's y is its centre and y grows downwards: centre 100 and height 40 give a top of 80
  // and a bottom of 120.
  static float top_of(const engine::UiPanel& p) { return p.rect.y - p.rect.height * 0.5f; }
  static float bottom_of(const engine::UiPanel& p) { return p.rect.y + p.rect.height * 0.5f; }

  void press(const char* name) { test::press(world, name); }

  engine::UiSystem ui;
  GameWorld game;
  // Takes game.log, so it has to be declared after game.
  RunHistory history{"/nonexistent/po-stats-test/history.sqlite3", game.log, halloween_night};
  engine::World& world = game.world;
};

TEST_F(StatsScene, FewerThanThreeRunsSayHowManyAndDrawNoChart) {
  for (int runs = 0; runs < 3; ++runs) {
    SCOPED_TRACE(std::to_string(runs) + " runs");
    // The history is kept between passes and the first pass adds nothing, so each pass adds one
    // run at most and the total equals the loop counter: 0, 1, 2.
    if (runs > 0)
      history.add(run_of(10 * runs));
    world.load_scene(scenes::kStatsScene);
    world.step();
    EXPECT_NE(world.find("TooFewRuns"), nullptr);
    EXPECT_EQ(text("TooFewCount"), "Runs so far: " + std::to_string(runs));
    for (const char* chart : {"SurvivalChart", "DeathsChart", "WavesChart", "Run0", "BestLine"}) {
      EXPECT_EQ(world.find(chart), nullptr) << chart;
    }
  }
}

TEST_F(StatsScene, ThreeRunsDrawTheChartsWithTheBestAsALineOnItsColumn) {
  // Columns follow the order of adding, so Run0 is 12 s, Run1 the best at 47 s and Run2 5 s.
  open({run_of(12), run_of(47), run_of(5)});
  EXPECT_EQ(world.find("TooFewRuns"), nullptr);
  EXPECT_EQ(world.find("Run3"), nullptr);
  const engine::UiPanel& best = panel("Run1");
  EXPECT_EQ(best.color, scenes::kScoreGold) << "the best run stands out";
  EXPECT_NE(panel("Run0").color, scenes::kScoreGold);
  EXPECT_NEAR(panel("BestLine").rect.y, top_of(best), 0.01f);
  EXPECT_EQ(text("BestLabel"), "Best 47 s");
  // Columns in proportion, on one axis, oldest left.
  EXPECT_NEAR(panel("Run0").rect.height / best.rect.height, 12.0f / 47, 0.01f);
  EXPECT_FLOAT_EQ(bottom_of(panel("Run0")), bottom_of(panel("Run2")));
  EXPECT_LT(panel("Run0").rect.x, panel("Run2").rect.x);
}

TEST_F(StatsScene, ManyRunsShowTheLatestThirtyUnderTheBestOfAll) {
  std::vector<RunRecord> runs;
  // The latest thirty of 45 are i = 15 to 44, lasting 25 s to 54 s. The 300 s run at i = 3 has no
  // column of its own and can show only through the best line.
  for (int i = 0; i < 45; ++i) runs.push_back(run_of(i == 3 ? 300 : 10 + i));
  open(runs);
  EXPECT_NE(world.find("Run29"), nullptr);
  EXPECT_EQ(world.find("Run30"), nullptr);
  EXPECT_EQ(text("BestLabel"), "Best 300 s") << "the best run is older than the latest thirty";
  const float line = panel("BestLine").rect.y;
  for (int i = 0; i < 30; ++i) {
    const engine::UiPanel& column = panel("Run" + std::to_string(i));
    // Greater y is lower on the screen, so each column's top must stay below the line.
    EXPECT_GT(top_of(column), line) << "column " << i << " reaches past the best";
    EXPECT_LT(column.rect.x + column.rect.width * 0.5f, 502.5f) << "column " << i;
  }
  // Run0 is i = 15 with 25 s and Run29 is i = 44 with 54 s, so the ratio is 2.16.
  EXPECT_NEAR(panel("Run29").rect.height / panel("Run0").rect.height, 54.0f / 25, 0.02f);
}

TEST_F(StatsScene, DeathsStandMostFirstWithEachKindsPictureOrName) {
  // Arrow deaths count towards the bow: two arrows and one bow make 3, against 2 skulls. The empty
  // hazard becomes Unknown and ties with Warlock at 1.
  open({run_of(3, "Arrow"), run_of(4, "Skull"), run_of(5, "Bow"), run_of(6, ""), run_of(7, "Arrow"),
        run_of(8, "Skull"), run_of(9, "Warlock")});
  const engine::UiPanel& bow = panel("DeathsBow");
  const engine::UiPanel& skull = panel("DeathsSkull");
  const engine::UiPanel& unknown = panel("DeathsUnknown");
  EXPECT_LT(bow.rect.x, skull.rect.x);
  EXPECT_LT(skull.rect.x, unknown.rect.x) << "equals stand by name, the unnamed first";
  EXPECT_LT(unknown.rect.x, panel("DeathsWarlock").rect.x);
  EXPECT_NEAR(skull.rect.height / bow.rect.height, 2.0f / 3, 0.01f);
  EXPECT_EQ(text("DeathsBowLabel"), "3");
  EXPECT_EQ(world.find("DeathsBowPicture")->get<engine::UiImage>()->sprite,
            "sprites/hazards/bow.svg");
  EXPECT_EQ(text("DeathsUnknownName"), "?");
  EXPECT_EQ(text("DeathsWarlockName"), "Warlock") << "a kind without a picture keeps its name";
}

TEST_F(StatsScene, EachWaveBandShowsTheTimeSurvivedInIt) {
  open({run_of(45), run_of(15), run_of(250)});
  // 0-20: 20 + 15 + 20; 20-40: 20 + 20; 40-60: 5 + 20; 180+: 70.
  EXPECT_EQ(text("Band0Label"), "55 s");
  EXPECT_EQ(text("Band1Label"), "40 s");
  EXPECT_EQ(text("Band2Label"), "25 s");
  EXPECT_EQ(text("Band9Label"), "70 s");
  EXPECT_NEAR(panel("Band1").rect.height / panel("Band0").rect.height, 40.0f / 55, 0.01f);
  // Bands are 20 s wide and the tenth is open-ended from 9 * 20 = 180 s, which is why 250 s puts
  // 70 s in it.
  EXPECT_EQ(text("Band9Range"), "180+");
  EXPECT_EQ(text("Band4Range"), "80–100");
  // Past ten minutes a band counts in minutes.
  for (int i = 0; i < 40; ++i) history.add(run_of(30));
  // Each of the forty 30 s runs adds 20 s to the first band: 55 + 800 = 855 s, or 14.25 minutes,
  // shown as whole minutes.
  world.load_scene(scenes::kStatsScene);
  world.step();
  EXPECT_EQ(text("Band0Label"), "14 min");
}

TEST_F(StatsScene, TheTopBarButtonLeadsHereAndBackAndEscapeLeadBack) {
  world.load_scene(scenes::kStartScene);
  world.step();
  press("StatsButton");
  world.step();
  ASSERT_EQ(world.current_scene(), scenes::kStatsScene);
  press("BackButton");
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);

  press("StatsButton");
  world.step();
  ASSERT_EQ(world.current_scene(), scenes::kStatsScene);
  // Key down and key up go into separate frames, each opened by begin_frame, as a real key press
  // would arrive.
  world.input().begin_frame();
  world.input().press_key(engine::Key::Escape);
  world.step();
  world.input().begin_frame();
  world.input().release_key(engine::Key::Escape);
  world.step();
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);
}

// Pictures of the screen with 0, 1, 2 and many runs, in English, German and Russian, written to
// $PO_PICTURES (default /tmp) as stats_<runs>_<language>.png for looking at.
TEST(StatsPictures, DISABLED_StatsScreens) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const char* folder = std::getenv("PO_PICTURES");
  const std::string out = folder ? folder : "/tmp";
  {
    // The inner braces end the canvas's life before SDL_Quit shuts the video down.
    test::SceneCanvas canvas;
    for (const char* language : {"en", "de", "ru"}) {
      for (const int count : {0, 1, 2, 45}) {
        GameWorld game;
        engine::UiSystem ui;
        game.world.add_system(ui);
        CatalogueLocalisation texts(PO_TEST_BINARY_DIR "/assets/translations", game.log);
        // The language is chosen before the scene loads, so its texts are built in it.
        texts.use(language);
        game.world.services().provide<Localisation>(texts);
        RunHistory history("/nonexistent/po-stats-test/history.sqlite3", game.log, halloween_night);
        const char* kinds[] = {"Tombstone", "Lantern", "Skull", "Arrow", "Staff", "Broom"};
        // Spreads the runs without random numbers, so the pictures repeat: lengths lie between 3 s
        // and 232 s (i = 0 gives 3, i = 1 gives 40), and since 5 and 6 share no factor, six runs
        // in a row go through all six kinds.
        for (int i = 0; i < count; ++i) history.add(run_of((i * 37) % 230 + 3, kinds[(i * 5) % 6]));
        game.world.services().provide(history);
        scenes::register_scenes(game.world);
        game.world.load_scene(scenes::kStatsScene);
        game.world.step();
        const std::vector<std::uint32_t> pixels = canvas.draw(game.world);
        // The surface borrows the pixel buffer and does not copy it, so pixels must outlive it.
        // The pitch is in bytes, four to a pixel. Freeing the surface leaves the buffer to the
        // vector.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(pixels.data()), test::SceneCanvas::kWidth,
            test::SceneCanvas::kHeight, 32, test::SceneCanvas::kWidth * 4,
            SDL_PIXELFORMAT_ARGB8888);
        const std::string path = out + "/stats_" + std::to_string(count) + "_" + language + ".png";
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << path;
        SDL_FreeSurface(surface);
      }
    }
  }
  SDL_Quit();
}

}  // namespace
}  // namespace po
