// The gift button's looks follow its "ready" flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/World.h"
#include "shell/GiftWobble.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

TEST(GiftLooks, AReadyGiftHopsAndSparklesAndAWaitingOneRestsDimmedInPlace) {
  GameWorld game;
  engine::World& world = game.world;
  engine::Object& button = world.create_object("GiftButton");
  auto& animator = button.add<engine::Animator>();
  animator.set_bool("ready", true);
  engine::Object& icon = world.create_object("GiftIcon", &button);
  auto& box = icon.add<engine::UiImage>();
  box.rect = {478, 428, 60, 60};
  auto& looks = button.add<GiftWobble>();
  looks.box = &box;
  world.step();

  // Over one beat the box leaves its place and comes back, and every glint shows in its turn.
  float highest = box.rect.y;
  int glints_seen = 0;
  std::vector<engine::UiImage*> glints;
  for (engine::Object* c : button.children()) {
    if (c->name() == "GiftSparkle")
      glints.push_back(c->get<engine::UiImage>());
  }
  ASSERT_EQ(glints.size(), 3u);
  std::vector<bool> shown(glints.size(), false);
  for (int frame = 0; frame < 132; ++frame) {
    world.step();
    highest = std::min(highest, box.rect.y);
    for (std::size_t i = 0; i < glints.size(); ++i)
      shown[i] = shown[i] || (glints[i]->rect.width > 0 && glints[i]->tint.a > 0);
  }
  for (bool s : shown) glints_seen += s;
  EXPECT_LT(highest, 428 - 4) << "the box hops";
  EXPECT_EQ(glints_seen, 3);

  // Turned off mid-hop: everything is back where the scene put it, the glints gone.
  for (int i = 0; i < 8; ++i) world.step();
  animator.set_bool("ready", false);
  EXPECT_FALSE(looks.wobbling());
  EXPECT_EQ(box.rect.x, 478);
  EXPECT_EQ(box.rect.y, 428);
  EXPECT_EQ(box.rect.width, 60);
  EXPECT_EQ(box.rect.height, 60);
  EXPECT_LT(box.tint.r, 255) << "a waiting box is dimmed";
  for (int i = 0; i < 60; ++i) world.step();
  for (const engine::UiImage* g : glints) EXPECT_EQ(g->rect.width, 0);
  EXPECT_EQ(box.rect.y, 428);

  animator.set_bool("ready", true);
  EXPECT_TRUE(looks.wobbling());
  EXPECT_EQ(box.tint, engine::Color{});
}

}  // namespace
}  // namespace po
