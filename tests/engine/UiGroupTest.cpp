#include "engine/UiGroup.h"

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace engine {
namespace {

// A backing image, a text on a child and a panel on a grandchild, as a banner or a buy button
// is made; and a button on the root, where it can be pressed.
struct Banner {
  Banner() {
    root = &world.create_object("Banner");
    backing = &root->add<UiImage>();
    backing->rect = {100, 200, 80, 40};
    backing->tint.a = 255;
    press = &root->add<UiButton>();
    press->rect = backing->rect;
    Object& words = world.create_object("Words", root);
    text = &words.add<UiText>();
    text->rect = {130, 200, 20, 20};
    text->font_size = 16;
    text->color.a = 200;
    panel = &world.create_object("Plate", &words).add<UiPanel>();
    panel->rect = {100, 230, 10, 10};
    panel->color.a = 90;
    panel->border_color.a = 255;
  }

  World world;
  Object* root = nullptr;
  UiImage* backing = nullptr;
  UiButton* press = nullptr;
  UiText* text = nullptr;
  UiPanel* panel = nullptr;
};

TEST(UiGroup, ScalesEveryPieceAboutTheFirstOnesCentreAndRestsExactlyAsCollected) {
  Banner b;
  UiGroup group;
  group.collect(*b.root, [](const UiElement& e) { return !dynamic_cast<const UiButton*>(&e); });

  group.scale(2, 1.5f, {0, -10});
  EXPECT_FLOAT_EQ(b.backing->rect.x, 100);
  EXPECT_FLOAT_EQ(b.backing->rect.y, 190) << "moved by the offset";
  EXPECT_FLOAT_EQ(b.backing->rect.width, 160);
  EXPECT_FLOAT_EQ(b.text->rect.x, 145) << "1.5 times as far from the backing's centre";
  EXPECT_FLOAT_EQ(b.text->rect.width, 40);
  EXPECT_FLOAT_EQ(b.text->font_size, 32);
  EXPECT_FLOAT_EQ(b.panel->rect.y, 235) << "a grandchild goes with the rest";
  EXPECT_FLOAT_EQ(b.press->rect.width, 80) << "what the filter left out stays put";

  // Each pose starts from the collected rectangles, never from the last pose.
  group.scale(0.37f, 3.1f);
  group.scale(1.1f, 1.1f);
  EXPECT_FLOAT_EQ(b.text->rect.width, 22);
  group.rest();
  EXPECT_EQ(b.text->rect.x, 130);
  EXPECT_EQ(b.text->rect.y, 200);
  EXPECT_EQ(b.text->rect.width, 20);
  EXPECT_EQ(b.text->font_size, 16);
  EXPECT_EQ(b.panel->rect.y, 230);
}

TEST(UiGroup, FadesEachOpacityFromWhatItWasWhenCollected) {
  Banner b;
  UiGroup group;
  group.collect(*b.root);
  group.fade(0.5f);
  group.fade(0.5f);  // not a quarter: from the collected opacity again
  EXPECT_EQ(b.backing->tint.a, 128);
  EXPECT_EQ(b.text->color.a, 100);
  EXPECT_EQ(b.text->shadow_color.a, 80);
  EXPECT_EQ(b.text->outline_color.a, 128);
  EXPECT_EQ(b.panel->color.a, 45);
  EXPECT_EQ(b.panel->border_color.a, 128);
  group.fade(1);
  EXPECT_EQ(b.text->color.a, 200);
  EXPECT_EQ(b.panel->color.a, 90);
}

TEST(UiGroup, CollectingOnlyTheObjectsOwnLeavesItsChildrenAlone) {
  Banner b;
  UiGroup group;
  group.collect_own(*b.root);
  group.scale(2, 2);
  EXPECT_FLOAT_EQ(b.backing->rect.width, 160);
  EXPECT_FLOAT_EQ(b.press->rect.width, 160);
  EXPECT_EQ(b.text->rect.width, 20);
  EXPECT_EQ(b.text->font_size, 16);
}

// A piece of a type made from a text or an image (none of the game's yet) is posed as one.
TEST(UiGroup, APieceOfATypeMadeFromATextOrAnImageIsPosedAsOne) {
  struct Caption : UiText {};
  struct Badge : UiImage {};
  World world;
  Object& root = world.create_object("Banner");
  auto& badge = root.add<Badge>();
  badge.rect = {100, 200, 80, 40};
  badge.tint.a = 200;
  auto& caption = world.create_object("Caption", &root).add<Caption>();
  caption.rect = {130, 200, 20, 20};
  caption.font_size = 16;
  caption.color.a = 200;
  UiGroup group;
  group.collect(root);
  group.scale(2, 1);
  group.fade(0.5f);
  EXPECT_FLOAT_EQ(caption.font_size, 32);
  EXPECT_EQ(caption.color.a, 100);
  EXPECT_EQ(badge.tint.a, 100);
  group.rest();
  EXPECT_EQ(caption.font_size, 16);
}

}  // namespace
}  // namespace engine
