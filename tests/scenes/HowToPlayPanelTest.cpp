#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "scenes/HowToPlayPanel.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The panel in a start scene of its own: a camera, a button below where the panel will be (as
// the play button is), and the panel, opened.
class HowToPlay : public ::testing::Test {
 protected:
  HowToPlay() {
    game.world.add_system(ui);
    game.world.add_system(physics);
    game.world.services().provide(physics);
    game.world.create_object("Main Camera").add<engine::Camera>();
    engine::Object& below = game.world.create_object("PlayButton");
    auto& button = below.add<engine::UiButton>();
    button.rect = {270, 740, 320, 96};
    button.on_click.push_back([this] { ++play_clicks; });
    panel = &scenes::make_how_to_play(game.world);
    game.world.step();
  }

  void open() {
    panel->set_active(true);
    game.world.step();
  }

  // Which of the three pages is on; -1 when none is or more than one is.
  int page_shown() const {
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
      engine::Object* page = game.world.find("HowToPage" + std::to_string(i));
      if (page && shown != -1)
        return -1;
      if (page)
        shown = i;
    }
    return shown;
  }

  void drag(engine::Vec2 from, engine::Vec2 to) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.pointer_down(from);
    game.world.step();
    for (int i = 1; i <= 4; ++i) {
      input.begin_frame();
      input.pointer_move(from + (to - from) * (static_cast<float>(i) / 4));
      game.world.step();
    }
    input.begin_frame();
    input.pointer_up(to);
    game.world.step();
  }

  void tap(engine::Vec2 at) { drag(at, at); }

  void tap(std::string_view name) {
    auto centre = engine::UiSystem::centre_of(game.world, name);
    ASSERT_TRUE(centre) << name;
    tap(*centre);
  }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::Object* panel = nullptr;
  int play_clicks = 0;
};

TEST_F(HowToPlay, IsHiddenUntilOpenedAndThenShowsTheFirstPage) {
  EXPECT_EQ(panel->name(), "HowToPlay");
  EXPECT_FALSE(panel->active());
  EXPECT_EQ(page_shown(), -1);
  tap({270, 740});
  EXPECT_EQ(play_clicks, 1) << "a hidden panel takes no presses";

  open();
  EXPECT_EQ(page_shown(), 0);
  for (const char* name : {"HowToPrev", "HowToNext", "HowToClose"}) {
    EXPECT_TRUE(engine::UiSystem::centre_of(game.world, name)) << name;
  }
}

TEST_F(HowToPlay, TheArrowsTurnThePages) {
  open();
  std::vector<int> shown;
  for (const char* arrow : {"HowToNext", "HowToNext", "HowToNext", "HowToPrev"}) {
    tap(arrow);
    shown.push_back(page_shown());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 1}));
}

TEST_F(HowToPlay, ASwipeAcrossTheCardTurnsOnePage) {
  open();
  drag({420, 400}, {120, 420});
  EXPECT_EQ(page_shown(), 1);
  drag({420, 400}, {120, 420});
  EXPECT_EQ(page_shown(), 2);
  drag({120, 400}, {420, 380});
  EXPECT_EQ(page_shown(), 1);
  drag({270, 300}, {280, 600});  // down the card
  EXPECT_EQ(page_shown(), 1);
  // Both the drag surface and the swipe detector saw them (the detector logs its swipes).
  EXPECT_EQ(game.log.lines(),
            (std::vector<std::string>{"Swipe Left", "Swipe Left", "Swipe Right", "Swipe Down"}));
}

// The arrows, the drag surface and the swipe detector all turn the one page the panel shows,
// in any mix: "<" and ">" press the arrows, "L" and "R" swipe the card left (next) and right.
struct MixCase {
  const char* name;
  const char* steps;
  std::vector<int> shown;
  friend void PrintTo(const MixCase& c, std::ostream* out) { *out << '"' << c.steps << '"'; }
};

class HowToPlayMix : public HowToPlay, public ::testing::WithParamInterface<MixCase> {};

TEST_P(HowToPlayMix, EveryWayOfPagingStartsFromThePageShown) {
  open();
  std::vector<int> shown;
  for (const char* step = GetParam().steps; *step; ++step) {
    switch (*step) {
      case '<':
        tap("HowToPrev");
        break;
      case '>':
        tap("HowToNext");
        break;
      case 'L':
        drag({420, 400}, {120, 420});
        break;
      case 'R':
        drag({120, 400}, {420, 380});
        break;
    }
    shown.push_back(page_shown());
  }
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, HowToPlayMix,
    ::testing::Values(MixCase{"ArrowsThenSwipe", ">>R", {1, 2, 1}},
                      MixCase{"SwipesThenArrow", "LL<", {1, 2, 1}},
                      MixCase{"Alternating", ">L<R", {1, 2, 1, 0}},
                      MixCase{"PastTheEndsEitherWay", ">>LRR<", {1, 2, 2, 1, 0, 0}},
                      MixCase{"SwipeBackFromTheLastArrowedPage", ">>RR", {1, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<MixCase>& c) { return c.param.name; });

TEST_F(HowToPlay, TheArrowsAreDimAndDeadWhereTheyLeadNowhere) {
  open();
  auto interactable = [this](const char* name) {
    return game.world.find(name)->get<engine::UiButton>()->interactable;
  };
  std::vector<std::pair<bool, bool>> seen;
  auto look = [&] { seen.emplace_back(interactable("HowToPrev"), interactable("HowToNext")); };
  look();
  tap("HowToPrev");  // dead on the first page: still there
  EXPECT_EQ(page_shown(), 0);
  drag({420, 400}, {120, 420});
  look();
  tap("HowToNext");
  look();
  tap("HowToNext");  // dead on the last page
  EXPECT_EQ(page_shown(), 2);
  drag({120, 400}, {420, 380});
  look();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{
                      {false, true}, {true, true}, {true, false}, {true, true}}));
  EXPECT_EQ(play_clicks, 0) << "a dead arrow's press goes nowhere below the panel";
}

TEST_F(HowToPlay, EnterKeepsTurningPagesAndNeverFallsThroughToTheCloseButton) {
  open();
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.press_key(engine::Key::Return);
    game.world.step();
    input.release_key(engine::Key::Return);
    input.begin_frame();
    game.world.step();
    shown.push_back(page_shown());
  }
  // On the last page the dead next arrow hands the focus to the back arrow, and back again.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 0, 1}));
  EXPECT_TRUE(panel->active());
}

TEST_F(HowToPlay, PressesOnTheOpenPanelNeverReachTheSceneBelow) {
  open();
  tap({270, 740});  // on the card, over the play button
  tap({270, 900});  // on the veil, below the card
  EXPECT_EQ(play_clicks, 0);
}

TEST_F(HowToPlay, TheCloseButtonHidesItAndItOpensAgainOnTheSamePage) {
  open();
  tap("HowToNext");
  tap("HowToClose");
  EXPECT_FALSE(panel->active());
  tap({270, 740});
  EXPECT_EQ(play_clicks, 1);
  open();
  EXPECT_EQ(page_shown(), 1);
}

// Every page drawn with the game's own assets: nothing missing, and the card drawn.
class HowToPlayArt : public HowToPlay {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(HowToPlayArt, EveryPageDrawsWithoutAMissingAsset) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  std::vector<std::string> problems;
  {
    engine::Assets assets(sdl, PO_SOURCE_DIR "/assets",
                          [&problems](std::string_view line) { problems.emplace_back(line); });
    engine::Renderer renderer(sdl, assets);
    open();
    for (int page = 0; page < 3; ++page) {
      panel->get<engine::Animator>()->set_integer("st", page);
      ASSERT_EQ(page_shown(), page);
      renderer.render(game.world);
    }
  }
  EXPECT_TRUE(problems.empty()) << problems.front();
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace po
