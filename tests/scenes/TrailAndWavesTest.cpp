#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EventLog.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/CreateLine.h"
#include "gameplay/GameControll.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "gameplay/WaveBanner.h"
#include "platform/Platform.h"
#include "scenes/Scenes.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The play scene as a run plays it, with the event log kept; `resume_at` is the survival time
// the run starts from, as for a continued run.
struct PlayRun {
  explicit PlayRun(int resume_at = 0) {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.set_event_log(&log);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    world.step();
    if (GoogleAdsInitialize* ads = GetAdds::Get(world))
      ads->time = resume_at;
    else
      ADD_FAILURE() << "the start scene made no advertising controller";
    world.load_scene(scenes::kPlayScene);
  }

  void key(engine::Key k) {
    world.input().begin_frame();
    world.input().press_key(k);
    world.step();
    world.input().begin_frame();
    world.input().release_key(k);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      world.input().begin_frame();
      world.step();
      note_banners();
    }
  }
  // Each wave banner once, as "title / kind".
  void note_banners() {
    std::size_t up = 0;
    for (const auto& o : world.objects()) {
      if (o->name() == "AnonserWave" && !o->pending_destroy())
        ++up;
    }
    most_up = std::max(most_up, up);
    for (const auto& o : world.objects()) {
      if (o->name() != "AnonserWave" || !seen.insert(o->id()).second)
        continue;
      std::string words;
      for (const engine::Object* c : o->children()) {
        if (const auto* t = c->get<engine::UiText>())
          words += (words.empty() ? "" : " / ") + t->text;
      }
      banners.push_back(words);
    }
  }
  int count(const std::string& event) const {
    int n = 0;
    const std::string needle = "\"event\":\"" + event + "\"";
    for (auto at = text.str().find(needle); at != std::string::npos;
         at = text.str().find(needle, at + 1))
      ++n;
    return n;
  }

  std::ostringstream text;
  engine::EventLog log{text};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  std::set<engine::ObjectId> seen;
  std::vector<std::string> banners;
  // The most wave banners up at once after a frame.
  std::size_t most_up = 0;
};

TEST(PlayTrail, TheFirstSteeringStartsItUnderTheHeadAndOnlyAnUnbrokenCircleInOneWayPays) {
  PlayRun run;
  run.frames(1);
  // Nothing falls, so nothing ends the run.
  run.world.find_first<GameControll>()->object().set_active(false);
  for (engine::Object* fallen : run.world.find("BlockMain")->children()) run.world.destroy(*fallen);
  auto* trail = run.world.find_first<CreateLine>();
  ASSERT_NE(trail, nullptr);
  const engine::Object& head = *run.world.find_first<SphereScr>()->tikva;

  run.frames(60);
  EXPECT_EQ(trail->live_line(), nullptr) << "no trail while the head waits for its first input";
  EXPECT_TRUE(trail->points.empty());

  run.key(engine::Key::Left);
  ASSERT_NE(trail->live_line(), nullptr);
  run.frames(30);
  const auto* line = trail->live_line()->get<engine::LineRenderer>();
  ASSERT_GE(line->points.size(), 2u);
  const engine::Vec2 newest = line->points.back();
  EXPECT_NEAR(newest.x, head.world_position().x, 1e-4f);
  EXPECT_NEAR(newest.y, head.world_position().y, 1e-4f);
  const auto* face = head.get<engine::SpriteRenderer>();
  EXPECT_EQ(line->sorting_layer, face->sorting_layer);
  EXPECT_LT(line->order, face->order) << "the trail lies under the head";

  // Turning round after half a circle starts afresh: that half pays nothing, ever.
  run.key(engine::Key::Right);
  EXPECT_LE(trail->points.size(), 1u);
  run.frames(100);
  EXPECT_EQ(run.count("circle"), 0);
  // An unbroken circle the other way does (2 s at 180 degrees a second, and a little more).
  run.frames(30);
  EXPECT_EQ(run.count("circle"), 1);
  EXPECT_EQ(run.count("coins"), 1);
  EXPECT_NE(run.world.find("CircleEfect"), nullptr);
  const int balance = prefs(run.world).get_int("coin");
  EXPECT_TRUE(balance >= 10 && balance <= 18) << balance;
}

TEST(WaveBanners, EachWaveIsNamedAsItBeginsFromTheFirstFrameOfTheRun) {
  struct Case {
    int resume_at;
    std::vector<std::string> banners;  // in the first 2.5 s
  };
  const Case cases[] = {
      {0, {"Wave 1 / Tombstones"}},
      {19, {"Wave 1 / Tombstones", "Wave 2 / Lanterns"}},
      {159, {"Wave 8 / Bows", "Wave 9 / Fire staffs"}},
      {179, {"Wave 9 / Fire staffs", "Wave 10 / Everything at once"}},
      {300, {"Wave 10 / Everything at once"}},
  };
  for (const Case& c : cases) {
    PlayRun run(c.resume_at);
    run.frames(150);
    EXPECT_EQ(run.banners, c.banners) << "from " << c.resume_at << " s";
    EXPECT_EQ(run.most_up, 1u) << "a new wave's banner replaces the one still up";
  }
}

TEST(WaveBanners, LeaveTheRunsSpawnsAndSecondsByteForByte) {
  for (const int resume_at : {19, 179}) {
    PlayRun with(resume_at);
    PlayRun without(resume_at);
    without.world.find_first<WaveBanner>()->banners.clear();
    // Steer, so the run has circles and coins as well; the star keeps the head alive, so
    // hazards break on it instead of ending the run.
    for (PlayRun* run : {&with, &without}) {
      run->world.find_first<SphereScr>()->StarActive(true);
      run->key(engine::Key::Right);
      run->frames(300);
    }
    EXPECT_EQ(with.banners.size(), 2u);
    EXPECT_TRUE(without.banners.empty());
    EXPECT_GT(with.count("spawn"), 5);
    EXPECT_GT(with.count("second"), 3);
    EXPECT_GT(with.count("circle"), 0);
    EXPECT_EQ(with.text.str(), without.text.str()) << "from " << resume_at << " s";
  }
}

}  // namespace
}  // namespace po
