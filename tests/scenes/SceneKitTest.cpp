// The scenes' shared UI recipes, as every scene uses them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// A language that marks every text it translates, so an untranslated one shows.
class Marked final : public Localisation {
 public:
  // The leading '<' is the mark the label check looks for: a key "abc" comes out as "<abc>".
  std::string text(std::string_view key) const override { return "<" + std::string(key) + ">"; }
};

struct SceneLabels {
  int scene;
  // Every labelled button of the scene, hidden ones (the continue panel's) included.
  std::vector<std::string> buttons;
};

class ButtonLabels : public ::testing::TestWithParam<SceneLabels> {};

TEST_P(ButtonLabels, EveryButtonLabelGoesThroughTheTranslation) {
  const SceneLabels c = GetParam();
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  Marked words;
  // The marking language is provided before any scene loads, so that labels built during a load
  // can already go through it.
  game.world.services().provide<Localisation>(words);
  game.world.add_system(ui);
  game.world.add_system(physics);
  game.world.services().provide(physics);
  scenes::register_scenes(game.world);
  game.world.load_scene(scenes::kStartScene);
  game.world.step();
  // Every case loads and steps the start scene first; a case for another scene goes on from there,
  // and the start scene's own case is not loaded twice.
  if (c.scene != scenes::kStartScene) {
    game.world.load_scene(c.scene);
    game.world.step();
  }

  std::vector<std::string> labelled;
  for (const auto& o : game.world.objects()) {
    const auto* label = o->get<engine::UiText>();
    // Buttons without a text, or with an empty one, are left out of both the mark check and the
    // list.
    if (!o->get<engine::UiButton>() || !label || label->text.empty())
      continue;
    labelled.push_back(o->name());
    EXPECT_EQ(label->text.front(), '<') << o->name() << " shows \"" << label->text << "\"";
  }
  // Names are compared in the world's object order. The list also guards the loop above: with no
  // labelled button found, the mark check would pass without having tested anything.
  EXPECT_EQ(labelled, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ButtonLabels,
    ::testing::Values(SceneLabels{scenes::kStartScene,
                                  {"PlayButton", "HowToButton", "LeaderboardButton",
                                   "AchievementsButton", "CollectButton"}},
                      SceneLabels{scenes::kPlayScene, {"ContinueButton"}},
                      SceneLabels{scenes::kResultScene, {"Restart", "MenuButton"}},
                      SceneLabels{scenes::kShopScene, {"BackButton"}},
                      SceneLabels{scenes::kHeadsScene, {"BackButton"}}));

TEST(Card, AnInnerLineRunsInsideTheRimOnlyWhenAsked) {
  GameWorld game;
  engine::Object& plain =
      scenes::make_card(game.world, nullptr, "Plain", {.rect = {270, 440, 420, 330}});
  EXPECT_EQ(game.world.find("PlainInner"), nullptr);
  EXPECT_EQ(plain.get<engine::UiPanel>()->rect.width, 420);

  engine::Object& root = game.world.create_object("Panel");
  scenes::make_card(game.world, &root, "Lined",
                    {.rect = {270, 512, 460, 640}, .order = 7, .inner_line_inset = 12});
  engine::Object* inner = game.world.find("LinedInner");
  ASSERT_NE(inner, nullptr);
  // The inner line hangs on the parent passed to make_card, not on the card itself.
  EXPECT_EQ(inner->parent(), &root);
  const auto* line = inner->get<engine::UiPanel>();
  // The inset comes off both sides: 460 - 2 * 12 = 436 wide and 640 - 2 * 12 = 616 high.
  EXPECT_EQ(line->rect.width, 436);
  EXPECT_EQ(line->rect.height, 616);
  // One above the order of 7 given to the card, so the two do not share an order.
  EXPECT_EQ(line->order, 8);
  EXPECT_EQ(line->color.a, 0) << "the inner line is an edge, never a second face";
}

}  // namespace
}  // namespace po
