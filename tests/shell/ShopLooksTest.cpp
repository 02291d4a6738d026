// The shop's looks: the heartbeat of a button that can be bought, and the sparkles of a buy.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "platform/SettingsFile.h"
#include "shell/BeatPulse.h"
#include "shell/MeterEase.h"
#include "shell/SparkleBurst.h"
#include "shell/TextPop.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// A buy button as the shop makes it: its plate, a price on a child, a halo behind.
struct Button {
  // A rect's x and y are its centre, so the price sits 40 pixels right of the plate's centre. That
  // offset lets a test tell swelling about the plate from swelling about the price's own centre.
  Button() {
    engine::World& w = game.world;
    engine::Object& o = w.create_object("Buy");
    plate = &o.add<engine::UiImage>();
    plate->rect = {400, 300, 140, 50};
    button = &o.add<engine::UiButton>();
    button->rect = plate->rect;
    price = &w.create_object("Price", &o).add<engine::UiText>();
    price->rect = {440, 300, 60, 50};
    price->font_size = 24;
    halo = &w.create_object("Halo", &o).add<engine::UiImage>();
    halo->rect = {400, 300, 210, 110};
    anim = &o.add<engine::Animator>();
    pulse = &o.add<BeatPulse>();
    // The pulse follows the animator's bool of this name, which the tests switch with set_bool.
    pulse->parameter = "buy";
    pulse->swell = 0.07f;
    pulse->beat_seconds = 1.1f;
    pulse->with_children = true;
    pulse->halo = halo;
  }

  // The world in here owns the objects, so the pointers below are valid only while it lives and is
  // not cleared.
  GameWorld game;
  engine::UiImage* plate = nullptr;
  engine::UiButton* button = nullptr;
  engine::UiText* price = nullptr;
  engine::UiImage* halo = nullptr;
  engine::Animator* anim = nullptr;
  BeatPulse* pulse = nullptr;
};

TEST(BeatPulse, ThePlateAndItsPriceSwellTogetherWhileOnAndRestExactlyAsMadeWhenOff) {
  Button b;
  // Switched on before the first frame, as the shop does while it starts.
  b.anim->set_bool("buy", true);
  b.game.run(8);  // a third of the way into the first beat: the swell's top
  ASSERT_TRUE(b.pulse->beating());
  // The scale is worked back from the plate's width, and the price is held to that same factor.
  // The bound of 1.03 means a plate more than 144.2 pixels wide.
  const float scale = b.plate->rect.width / 140;
  EXPECT_GT(scale, 1.03f);
  EXPECT_FLOAT_EQ(b.price->rect.width / 60, scale) << "the price swells with the plate";
  EXPECT_FLOAT_EQ(b.price->rect.x - 400, 40 * scale) << "about the plate's centre";
  EXPECT_FLOAT_EQ(b.price->font_size, 24 * scale);
  EXPECT_GT(b.halo->tint.a, 200);
  EXPECT_EQ(b.button->rect.width, 140) << "where it can be pressed never moves";

  // No frame runs between this switch and the checks after it, so size, place, font and halo must
  // be back without waiting for the next step.
  b.anim->set_bool("buy", false);
  EXPECT_FALSE(b.pulse->beating());
  EXPECT_FLOAT_EQ(b.plate->rect.width, 140);
  EXPECT_FLOAT_EQ(b.price->rect.x, 440);
  EXPECT_FLOAT_EQ(b.price->font_size, 24);
  EXPECT_EQ(b.halo->tint.a, 0);
  // More frames show that no later step brings the swell back.
  b.game.run(30);
  EXPECT_FLOAT_EQ(b.plate->rect.width, 140) << "still at rest";
}

TEST(BeatPulse, AButtonThatCannotBeBoughtNeverBeats) {
  Button b;
  // The bool is off from before the first frame, so the halo has to be made invisible without a
  // beat ever having started and stopped.
  b.anim->set_bool("buy", false);
  b.game.run(40);
  EXPECT_FALSE(b.pulse->beating());
  EXPECT_FLOAT_EQ(b.plate->rect.width, 140);
  EXPECT_EQ(b.halo->tint.a, 0);
}

TEST(BeatPulse, WithReducedFlashingItSwellsLessAndItsHaloBarelyBrightens) {
  float swell[2];
  int glow[2];
  // The same button is run twice, first with full flashing and then with reduced, and the results
  // are kept by index for comparison.
  for (int reduced = 0; reduced < 2; ++reduced) {
    Button b;
    SettingsFile settings({}, b.game.log);
    settings.change({.reduced_flashing = reduced == 1});
    b.game.world.services().provide(settings);
    b.anim->set_bool("buy", true);
    b.game.run(8);  // the swell's top
    // Stored as the growth above rest size, not as the scale: 147 pixels would give 0.05. Only the
    // growth is reduced, so only it can be compared with kReducedFlash.
    swell[reduced] = b.plate->rect.width / 140 - 1;
    glow[reduced] = b.halo->tint.a;
    // The settings were declared after the button and are destroyed before it, so the world is
    // emptied while they still exist.
    b.game.world.clear();
  }
  EXPECT_GT(swell[1], 0) << "it still beats: the player still sees what can be bought";
  // The small allowance takes up float error here, and the 1 below takes up the rounding of a
  // whole-number alpha.
  EXPECT_LE(swell[1], swell[0] * kReducedFlash + 1e-4f);
  EXPECT_LE(glow[1], glow[0] * kReducedFlash + 1);
}

TEST(SparkleBurst, WithReducedFlashingItsFlashIsDimmer) {
  int peak[2];
  for (int reduced = 0; reduced < 2; ++reduced) {
    GameWorld game;
    SettingsFile settings({}, game.log);
    settings.change({.reduced_flashing = reduced == 1});
    game.world.services().provide(settings);
    game.world.create_object("Camera").add<engine::Camera>();
    engine::Object& copy = game.world.create_object("LevelUp");
    copy.add<SparkleBurst>().count = 4;
    game.run(1);
    // The first child is read as the flash, after a single frame, while it is still bright.
    peak[reduced] = copy.children().front()->get<engine::UiImage>()->tint.a;
    game.world.clear();
  }
  EXPECT_GT(peak[0], 200);
  EXPECT_LE(peak[1], peak[0] * kReducedFlash + 1);
}

TEST(SparkleBurst, ItBurstsWhereItsObjectStandsAndIsDarkBeforeItsCopyGoes) {
  GameWorld game;
  game.world.create_object("Camera").add<engine::Camera>();
  engine::Object& canvas = game.world.create_object("Canvas");
  engine::Object& copy = game.world.create_object("LevelUp", &canvas);
  // One unit right and two up become 96 pixels right and 192 up from the centre at (270, 480).
  // Screen y grows downwards, hence the minus in the check of y.
  copy.set_world_position({1, 2});  // 96 pixels a unit from the screen's centre
  auto& burst = copy.add<SparkleBurst>();
  burst.count = 12;
  game.run(1);
  EXPECT_FLOAT_EQ(burst.centre().x, 270 + 96);
  EXPECT_FLOAT_EQ(burst.centre().y, 480 - 192);
  EXPECT_EQ(burst.sparkles(), 12u);

  // Walks the children afresh on each call, so both checks see the images the copy holds at that
  // moment.
  auto images = [&] {
    std::vector<engine::UiImage*> out;
    for (engine::Object* c : copy.children()) out.push_back(c->get<engine::UiImage>());
    return out;
  };
  game.run(10);
  int lit = 0;
  // A comparison adds 0 or 1, which makes this a count of visible images: 12 sparkles and 1 flash.
  for (engine::UiImage* i : images()) lit += i->tint.a > 0;
  EXPECT_EQ(lit, 13) << "the flash and every sparkle show";
  // This adds 78 frames to the 11 already run, 89 in all, or just under a second and a half at 60
  // frames a second.
  game.run(static_cast<int>(1.3 * 60));
  for (engine::UiImage* i : images()) EXPECT_EQ(i->tint.a, 0) << "faded well within two seconds";
}

TEST(MeterEase, ABarSetAsTheSceneStartsStandsThereAndALaterOneSlidesToItsNewLength) {
  GameWorld game;
  auto& bar = game.world.create_object("Meter").add<engine::UiPanel>();
  // The three rects in this test share the left edge 100: 250 - 150, 115 - 15 and 130 - 30. Only
  // the length differs, so any movement of that edge comes from the easing.
  bar.rect = {250, 40, 300, 10};
  auto& ease = bar.object().add<MeterEase>();
  // The shop fills it as it starts, before the first frame: no slide from the scene's length.
  bar.rect = {115, 40, 30, 10};
  game.run(3);
  EXPECT_FLOAT_EQ(bar.rect.width, 30);

  bar.rect = {130, 40, 60, 10};  // a level bought: the left edge stays at 100
  game.run(6);
  // After six frames the bar must be strictly between the old and the new length, which rules out
  // both a jump and a bar that never starts.
  EXPECT_GT(bar.rect.width, 30);
  EXPECT_LT(bar.rect.width, 60);
  // The centre has to move along with the width in every eased frame; easing the width alone would
  // shift the left edge.
  EXPECT_FLOAT_EQ(bar.rect.x - bar.rect.width / 2, 100) << "it grows from its left edge";
  // The cast drops a part frame, but the six frames already run make up for it, so the slide is
  // over here.
  game.run(static_cast<int>(ease.seconds * 60));
  EXPECT_FLOAT_EQ(bar.rect.width, 60) << "it ends where it was set";
  EXPECT_FLOAT_EQ(bar.rect.x, 130);
}

TEST(TextPop, NewWordsJumpAndSettleAtTheirSizeWhileTheFirstOnesStayStill) {
  GameWorld game;
  auto& text = game.world.create_object("Level").add<engine::UiText>();
  text.font_size = 20;
  text.text = "Level 1";
  auto& pop = text.object().add<TextPop>();
  // The words change after the pop was added but before any frame, so what stands there at the
  // first frame counts as the starting text and sets off no jump.
  text.text = "Level 3";  // written as the scene starts
  game.run(2);
  EXPECT_FALSE(pop.popping());
  EXPECT_FLOAT_EQ(text.font_size, 20);

  text.text = "Level 4";
  game.run(7);  // near the top of the jump
  EXPECT_TRUE(pop.popping());
  // More than a quarter above the resting size of 20.
  EXPECT_GT(text.font_size, 25);
  game.run(30);
  EXPECT_FALSE(pop.popping());
  EXPECT_FLOAT_EQ(text.font_size, 20);
  // The pop must compare the words and not react to the assignment, or each refresh would make an
  // unchanged label jump.
  text.text = "Level 4";  // the same words again: the wallet's refresh
  game.run(2);
  EXPECT_FLOAT_EQ(text.font_size, 20);
}

}  // namespace
}  // namespace po
