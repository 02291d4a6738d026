// The real scenes driven by keys alone: where each screen's focus starts and what its keys do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/ButRot.h"
#include "platform/RewardedAd.h"
#include "scenes/Scenes.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

// Stands in for a loaded advertisement: Show does nothing, so no reward or closing ever comes back
// from it.
class ReadyAd final : public RewardedAd {
 public:
  bool IsLoaded() const override { return true; }
  void Show() override {}
};

class MenuFocus : public ::testing::Test {
 protected:
  MenuFocus() {
    // Physics is handed over twice: as a system to be stepped and as a service for behaviours to
    // look up. Both come before the first scene load.
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    step();
  }

  void step() {
    world.input().begin_frame();
    world.step();
  }
  void key(engine::Key k) { test::key(world, k); }
  std::string focused() const {
    const engine::UiButton* b = ui.focused();
    return b ? b->object().name() : "";
  }
  std::string ring() const { return test::ring(world); }

  engine::Physics physics;
  engine::UiSystem ui;
  // Declared after the two systems and so destroyed before them: the world never outlives a system
  // it still points to.
  GameWorld game;
  engine::World& world = game.world;
};

TEST_F(MenuFocus,
       TheStartSceneReadsFromPlayDownThenTheTopBarTheWheelAndTheGiftAndTheHowToPanelKeepsItsOwn) {
  std::string walk;
  // Twelve stops and thirteen Tabs: the last one shows the walk wrapping round to PlayButton.
  for (int i = 0; i < 13; ++i) {
    key(engine::Key::Tab);
    walk += ring() + " ";
  }
  EXPECT_EQ(
      walk,
      "PlayButton ShopButton HowToButton HeadsButton LeaderboardButton AchievementsButton "
      "StatsButton SoundSwitch VibrationSwitch SettingsButton WheelButton GiftButton PlayButton ");

  // The ring is back on PlayButton, so two Tabs pass ShopButton and land on HowToButton.
  key(engine::Key::Tab);
  key(engine::Key::Tab);
  key(engine::Key::Return);
  ASSERT_TRUE(world.find("HowToPlay")) << "Enter on the how-to button opens the panel";
  EXPECT_EQ(ring(), "HowToNext");
  walk.clear();
  for (int i = 0; i < 3; ++i) {
    key(engine::Key::Down);
    walk += ring() + " ";
  }
  // The back arrow is dead on the first page, so the keys skip it too.
  EXPECT_EQ(walk, "HowToClose HowToNext HowToClose ") << "nothing of the menu below";
  // Escape closes just the panel: the scene stays, and the ring returns to the button that opened
  // it.
  key(engine::Key::Escape);
  EXPECT_EQ(world.find("HowToPlay"), nullptr);
  EXPECT_EQ(ring(), "HowToButton");
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);
}

TEST_F(MenuFocus, AfterADeathTheContinuePanelTakesTheFocusAndEscapeTurnsTheOfferDown) {
  key(engine::Key::PadStart);
  ASSERT_EQ(world.current_scene(), scenes::kPlayScene);
  key(engine::Key::Tab);
  EXPECT_EQ(ring(), "ButRot") << "the only button the keys need in a run";

  GoogleAdsInitialize* ads = GetAdds::Get(world);
  ASSERT_NE(ads, nullptr);
  // No fall is played out. The loaded advertisement, the wave and the round button's flag are set
  // by hand, and Space then presses the button.
  ads->rewardedAdCont = std::make_shared<ReadyAd>();
  ads->lastWawe = 5;
  world.find("ButRot")->get<ButRot>()->butrteig = true;
  key(engine::Key::Space);
  engine::Object* panel = world.find("ContinuePanel");
  ASSERT_NE(panel, nullptr) << "Space pressed the round button: the offer";
  EXPECT_EQ(ring(), "ContinueButton");

  // Turning the offer down goes straight to the results, with the run already stored under "last".
  key(engine::Key::Escape);
  EXPECT_EQ(world.current_scene(), scenes::kResultScene);
  EXPECT_TRUE(game.memory.has_key("last")) << "the run's result was stored";
  EXPECT_EQ(ring(), "Restart");
}

}  // namespace
}  // namespace po
