// The game's own ad service: loads that take game time, the full-screen house advertisement that
// holds the game under it, its countdown, its close button and the order of its events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/HouseAdService.h"
#include "platform/MemoryDebugLog.h"

namespace po {
namespace {

// Counts the frames in which the game moved.
class FrameCounter : public engine::Behaviour {
 public:
  void on_frame() override { ++frames; }
  int frames = 0;
};

// A world of quarter-second frames with the house ad service, one advertisement created and
// listened to, and a behaviour that tells whether the game moves.
class HouseAds : public ::testing::Test {
 protected:
  explicit HouseAds(HouseAdMode mode = HouseAdMode::kOk) : service(world, log, mode) {
    world.add_system(service);
    world.add_system(ui);
    world.register_scene(0, [](engine::World& w) { w.create_object("Scene"); });
    world.register_scene(1, [](engine::World& w) { w.create_object("Other"); });
    world.load_scene(0);
    counter = &world.create_object("Counter").add<FrameCounter>();
    ad = service.CreateRewardedAd("ca-app-pub-0000000000000000/1000000001");
    ad->Subscribe({
        .loaded = [this](RewardedAd&) { heard.push_back("loaded@" + now()); },
        .failed_to_load = [this](RewardedAd&,
                                 const std::string& m) { heard.push_back("failed_load: " + m); },
        .opening = [this](RewardedAd&) { heard.push_back("opening@" + now()); },
        .failed_to_show = [this](RewardedAd&,
                                 const std::string& m) { heard.push_back("failed_show: " + m); },
        .user_earned_reward =
            [this](RewardedAd&, const AdReward& r) {
              heard.push_back("reward " + r.type + "@" + now());
            },
        .closed = [this](RewardedAd&) { heard.push_back("closed@" + now()); },
    });
  }

  std::string now() const { return std::to_string(world.frame()); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world.input().begin_frame();
      world.step();
    }
  }
  void press(std::string_view name) {
    const auto at = engine::UiSystem::centre_of(world, name);
    ASSERT_TRUE(at) << name;
    world.input().begin_frame();
    world.input().pointer_down(*at);
    world.step();
    world.input().begin_frame();
    world.input().pointer_up(*at);
    world.step();
  }
  void key(engine::Key k) {
    world.input().begin_frame();
    world.input().press_key(k);
    world.step();
    world.input().release_key(k);
  }
  // Loaded, then shown from a frame, as a button would.
  void load_and_show() {
    ad->Load();
    step(5);
    ASSERT_TRUE(ad->IsLoaded());
    heard.clear();
    ad->Show();
  }
  std::string countdown() const {
    const engine::Object* o = world.find("HouseAdCountdown");
    return o ? o->get<engine::UiText>()->text : "";
  }

  MemoryDebugLog log;
  engine::UiSystem ui;
  engine::World world{engine::WorldDef{.step_seconds = 0.25}};
  HouseAdService service;
  FrameCounter* counter = nullptr;
  std::shared_ptr<RewardedAd> ad;
  std::vector<std::string> heard;
};

TEST_F(HouseAds, AnAdvertisementIsReadyOnlyOnceItsLoadHasTakenItsSecond) {
  EXPECT_FALSE(ad->IsLoaded()) << "made, not loading";
  step(8);
  EXPECT_FALSE(ad->IsLoaded()) << "nothing loads before Load()";
  ad->Load();
  step(3);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(heard.empty());
  step();
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_TRUE(heard.empty()) << "told in the next frame";
  step();
  EXPECT_EQ(heard, std::vector<std::string>{"loaded@" + std::to_string(world.frame() - 1)});
  ad->Load();
  step(8);
  EXPECT_EQ(heard.size(), 1u) << "a second Load() does nothing";
}

class SlowHouseAds : public HouseAds {
 protected:
  SlowHouseAds() : HouseAds(HouseAdMode::kSlow) {}
};

TEST_F(SlowHouseAds, TakeSixSecondsToLoad) {
  ad->Load();
  step(23);
  EXPECT_FALSE(ad->IsLoaded());
  step();
  EXPECT_TRUE(ad->IsLoaded());
}

class FailingLoads : public HouseAds {
 protected:
  FailingLoads() : HouseAds(HouseAdMode::kFailLoad) {}
};

TEST_F(FailingLoads, NeverBecomeReadyAreToldOnceAndLogged) {
  ad->Load();
  step(40);
  EXPECT_FALSE(ad->IsLoaded());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].rfind("failed_load: ", 0), 0u) << heard[0];
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().find("did not load"), std::string::npos);
  ad->Show();
  step(4);
  EXPECT_EQ(world.find("HouseAd"), nullptr) << "one not loaded is never shown";
}

class FailingShows : public HouseAds {
 protected:
  FailingShows() : HouseAds(HouseAdMode::kFailShow) {}
};

TEST_F(FailingShows, FailAtOnceWithAMessageAndLeaveTheGameMoving) {
  load_and_show();
  EXPECT_TRUE(heard.empty()) << "told from the next frame";
  step();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].rfind("failed_show: ", 0), 0u);
  EXPECT_GT(heard[0].size(), std::string("failed_show: ").size()) << "with a message";
  EXPECT_EQ(world.find("HouseAd"), nullptr);
  EXPECT_FALSE(world.held());
  EXPECT_TRUE(ad->IsLoaded()) << "nothing was used up";
}

// Watched to the end: the screen with AdClose from its first frame, the game standing still
// under it, the countdown, the reward when it ends, the close a moment later, and the game
// moving again from the frame that hears the close.
TEST_F(HouseAds, AWatchedShowingHoldsTheGameCountsDownPaysThenClosesByItself) {
  load_and_show();
  EXPECT_TRUE(world.held()) << "held from the press";
  EXPECT_NE(world.find("AdClose"), nullptr) << "the way out is there from the start";
  EXPECT_EQ(countdown(), "Reward in 5 s");
  const int moved = counter->frames;
  const double time = world.time();
  const std::int64_t shown = world.frame();

  step(10);  // 2.5 s
  EXPECT_EQ(counter->frames, moved);
  EXPECT_EQ(world.time(), time) << "game time stands still";
  EXPECT_EQ(countdown(), "Reward in 3 s");
  EXPECT_EQ(heard, std::vector<std::string>{"opening@" + std::to_string(shown)});

  step(10);  // the countdown ends
  EXPECT_EQ(countdown(), "Reward earned!");
  step(7);  // the moment after it
  EXPECT_EQ(world.find("HouseAd"), nullptr);
  EXPECT_FALSE(world.held());
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1].rfind("reward Reward@", 0), 0u);
  EXPECT_EQ(heard[2].rfind("closed@", 0), 0u);
  EXPECT_GT(counter->frames, moved) << "the frame that heard the close moved";
  EXPECT_FALSE(ad->IsLoaded()) << "used: a showing is once";
}

struct EarlyClose {
  const char* name;
  enum class How { kAdClose, kEscape, kPadBack, kSceneLoad } how;
};

class EarlyCloses : public HouseAds, public ::testing::WithParamInterface<EarlyClose> {};

// Before its countdown ends a showing can be closed by its button, the back keys or a scene load
// that takes the screen away: a close without a reward, and the game goes on.
TEST_P(EarlyCloses, EndTheShowingWithoutAReward) {
  load_and_show();
  step(8);
  switch (GetParam().how) {
    case EarlyClose::How::kAdClose:
      press("AdClose");
      break;
    case EarlyClose::How::kEscape:
      key(engine::Key::Escape);
      break;
    case EarlyClose::How::kPadBack:
      key(engine::Key::PadEast);
      break;
    case EarlyClose::How::kSceneLoad:
      world.load_scene(1);
      step();
      break;
  }
  step(2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].rfind("opening@", 0), 0u);
  EXPECT_EQ(heard[1].rfind("closed@", 0), 0u);
  EXPECT_EQ(world.find("HouseAd"), nullptr);
  EXPECT_FALSE(world.held());
  step(30);
  EXPECT_EQ(heard.size(), 2u) << "no reward later either";
}

INSTANTIATE_TEST_SUITE_P(HouseAds, EarlyCloses,
                         ::testing::Values(EarlyClose{"AdClose", EarlyClose::How::kAdClose},
                                           EarlyClose{"Escape", EarlyClose::How::kEscape},
                                           EarlyClose{"PadBack", EarlyClose::How::kPadBack},
                                           EarlyClose{"SceneLoad", EarlyClose::How::kSceneLoad}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Enter, Space and the pad's south button still pressed from the panel that opened it neither
// close the advertisement nor reach a button of the game under it.
TEST_F(HouseAds, TheKeysThatPressButtonsLeaveAShowingAlone) {
  int pressed_under = 0;
  engine::Object& under = world.create_object("Under");
  auto& button = under.add<engine::UiButton>();
  button.rect = {270, 480, 200, 80};
  button.on_click.push_back([&pressed_under] { ++pressed_under; });
  load_and_show();
  for (engine::Key k : {engine::Key::Return, engine::Key::Space, engine::Key::PadSouth,
                        engine::Key::Tab, engine::Key::Return}) {
    key(k);
    step();
  }
  EXPECT_NE(world.find("HouseAd"), nullptr);
  EXPECT_TRUE(world.held());
  EXPECT_EQ(pressed_under, 0);
  EXPECT_EQ(heard.size(), 1u) << "opening only";
}

TEST_F(HouseAds, AClosePressedInTheMomentAfterTheRewardKeepsIt) {
  load_and_show();
  step(21);
  press("AdClose");
  step();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1].rfind("reward", 0), 0u);
  EXPECT_EQ(heard[2].rfind("closed", 0), 0u);
}

TEST_F(HouseAds, APromotionNamesTheHeadsStillToWinWithTheirSilhouettes) {
  struct Case {
    int to_win;
    int sprites;
    const char* headline;
    int silhouettes;
  };
  for (const Case c :
       {Case{25, 5, "Heads still to win: 25", 5}, Case{2, 2, "Heads still to win: 2", 2},
        Case{40, 9, nullptr, 5}, Case{0, 0, "Every head is yours!", 0}}) {
    service.set_promotion([c] {
      HouseAdPromotion p;
      p.heads_to_win = c.to_win;
      p.locked_head_sprites.assign(static_cast<std::size_t>(c.sprites),
                                   "sprites/heads/head_01.svg");
      return p;
    });
    auto next = service.CreateRewardedAd("ca-app-pub-0000000000000000/1000000002");
    next->Load();
    step(4);
    next->Show();
    const engine::Object* headline = world.find("HouseAdHeadline");
    ASSERT_NE(headline, nullptr);
    if (c.headline) {
      EXPECT_EQ(headline->get<engine::UiText>()->text, c.headline);
    }
    int silhouettes = 0;
    for (const auto& o : world.objects())
      silhouettes += o->name() == "HouseAdLocked" && !o->pending_destroy() ? 1 : 0;
    EXPECT_EQ(silhouettes, c.silhouettes) << c.to_win;
    key(engine::Key::Escape);
    step(2);
  }
}

}  // namespace
}  // namespace po
