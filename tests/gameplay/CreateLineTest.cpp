#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EventLog.h"
#include "engine/LineRenderer.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/CreateLine.h"
#include "state/AddMoney.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// CreateLine on its own object, following that object's third child, which each test moves by
// hand from frame to frame; a wallet pays the bonus, and the event log is kept.
struct TrailRig {
  explicit TrailRig(std::uint64_t seed = 1) : game(engine::WorldDef{.seed = seed}) {
    game.world.set_event_log(&log);
    engine::Object& o = game.world.create_object("Trail");
    game.world.create_object("first", &o);
    game.world.create_object("second", &o);
    point = &game.world.create_object("point", &o);
    wallet = &game.world.create_object("Wallet").add<AddMoney>();
    trail = &o.add<CreateLine>();
    trail->addMoney = wallet;
    trail->startColor = {255, 0, 0, 0};
    trail->endColor = {0, 0, 255, 255};
    trail->OnSpinFinish.push_back([this] { ++spins; });
    trail->efect = [](engine::World& w) -> engine::Object& { return w.create_object("Efect"); };
  }

  // One frame with the tracked point at `at`.
  void frame_at(engine::Vec2 at) {
    point->set_world_position(at);
    game.world.step();
  }
  // Frames along the x axis from `from`, `step` apart; the point ends at from + count × step.
  void walk(float from, float step, int count) {
    for (int i = 1; i <= count; ++i) frame_at({from + step * static_cast<float>(i), 0});
  }

  std::vector<engine::Object*> lines() const {
    std::vector<engine::Object*> found;
    for (const auto& o : game.world.objects()) {
      if (o->name() == "line" && !o->pending_destroy())
        found.push_back(o.get());
    }
    return found;
  }
  // The fading trails: lines without the live trail's tag.
  std::vector<engine::Object*> fading() const {
    std::vector<engine::Object*> found;
    for (engine::Object* o : lines()) {
      if (o->tag() != "line")
        found.push_back(o);
    }
    return found;
  }
  int circles() const {
    int n = 0;
    for (std::size_t at = text.str().find("\"circle\""); at != std::string::npos;
         at = text.str().find("\"circle\"", at + 1))
      ++n;
    return n;
  }

  std::ostringstream text;
  engine::EventLog log{text};
  GameWorld game;
  engine::Object* point = nullptr;
  AddMoney* wallet = nullptr;
  CreateLine* trail = nullptr;
  int spins = 0;
};

TEST(Trail, BeforeTheFirstNewVectorNothingIsRecordedDrawnOrPaid) {
  TrailRig t;
  t.frame_at({0, 0});
  t.walk(0, 0.5f, 40);  // 20 units
  EXPECT_TRUE(t.trail->points.empty());
  EXPECT_FALSE(t.trail->startMove);
  EXPECT_TRUE(t.lines().empty());
  EXPECT_EQ(t.trail->live_line(), nullptr);
  EXPECT_EQ(t.spins, 0);
  EXPECT_EQ(t.wallet->balance(), 0);
}

TEST(Trail, APathReachingNineUnitsPaysOnceAndStartsAFreshTrail) {
  struct Case {
    const char* what;
    float last_step;  // after 17 steps of 0.5 (8.5 units)
    bool pays;
  };
  const Case cases[] = {
      {"8.99 units", 0.49f, false},
      {"9.0 units", 0.5f, true},
  };
  for (const Case& c : cases) {
    TrailRig t;
    t.trail->SetNewVector();
    t.frame_at({0, 0});
    t.walk(0, 0.5f, 17);
    EXPECT_EQ(t.spins, 0) << c.what;
    t.frame_at({8.5f + c.last_step, 0});
    if (!c.pays) {
      EXPECT_EQ(t.trail->points.size(), 19u) << c.what;
      EXPECT_EQ(t.spins, 0) << c.what;
      EXPECT_EQ(t.circles(), 0) << c.what;
      EXPECT_EQ(t.wallet->balance(), 0) << c.what;
      continue;
    }
    EXPECT_TRUE(t.trail->points.empty()) << c.what;
    EXPECT_TRUE(t.trail->startMove) << c.what;
    EXPECT_EQ(t.spins, 1) << c.what;
    EXPECT_EQ(t.circles(), 1) << c.what;
    const int paid = t.wallet->balance();
    EXPECT_NE(t.text.str().find("\"event\":\"circle\",\"coins\":" + std::to_string(paid)),
              std::string::npos)
        << c.what << ": the event names what the wallet got";
    ASSERT_NE(t.game.world.find("Efect"), nullptr) << c.what;
    EXPECT_FLOAT_EQ(t.game.world.find("Efect")->world_position().x, 9.0f) << c.what;
    // The new trail starts where the point is; standing there pays nothing more.
    t.frame_at({9.0f, 0});
    t.frame_at({9.0f, 0});
    EXPECT_EQ(t.trail->points.size(), 1u) << c.what;
    EXPECT_EQ(t.spins, 1) << c.what;
    EXPECT_EQ(t.wallet->balance(), paid) << c.what;
  }
}

TEST(Trail, TheBonusIsAnEvenNumberFromTenToEighteenAndEveryOneOfThemComesUp) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    TrailRig t(seed);
    t.trail->SetNewVector();
    t.frame_at({0, 0});
    t.walk(0, 1.5f, 6);
    ASSERT_EQ(t.spins, 1) << "seed " << seed;
    const int paid = t.wallet->balance();
    EXPECT_TRUE(paid >= 10 && paid <= 18 && paid % 2 == 0) << paid << " with seed " << seed;
    seen.insert(paid);
  }
  EXPECT_EQ(seen, (std::set<int>{10, 12, 14, 16, 18}));
}

TEST(Trail, AStillPointAddsNothingAndNeverCompletesACircle) {
  TrailRig t;
  t.trail->SetNewVector();
  t.frame_at({1, 1});
  for (int i = 0; i < 600; ++i) t.frame_at({1, 1});
  EXPECT_EQ(t.trail->points.size(), 1u);
  // Going back and forth over recorded places adds only the places not yet recorded.
  for (int i = 0; i < 50; ++i) t.frame_at({i % 2 ? 1.0f : 3.0f, 1});
  EXPECT_EQ(t.trail->points.size(), 2u);
  EXPECT_EQ(t.spins, 0);
  EXPECT_EQ(t.wallet->balance(), 0);
}

TEST(Trail, TheLiveTrailShowsThePointsOnOneObjectWhoseStorageStaysPut) {
  TrailRig t;
  t.trail->SetNewVector();
  t.frame_at({0, 0});
  t.walk(0, 0.1f, 5);
  ASSERT_EQ(t.lines().size(), 1u);
  engine::Object* live = t.trail->live_line();
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->tag(), "line");
  const auto* line = live->get<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->points, t.trail->points);
  EXPECT_FLOAT_EQ(line->width, 0.3f);
  EXPECT_FLOAT_EQ(line->end_width, 0.3f);
  EXPECT_EQ(line->start_color, t.trail->startColor);
  EXPECT_EQ(line->end_color, t.trail->endColor);

  // A first circle grows the storage; from then on circle after circle reuses it.
  t.walk(0.5f, 0.1f, 100);
  ASSERT_EQ(t.spins, 1);
  const auto* recorded = t.trail->points.data();
  const auto capacity = t.trail->points.capacity();
  const auto* shown = line->points.data();
  for (int i = 1; i <= 300; ++i) {
    const int spins = t.spins;
    t.frame_at({10.5f + static_cast<float>(i) * 0.1f, 0});
    ASSERT_EQ(t.trail->live_line(), live) << "frame " << i;
    ASSERT_EQ(t.trail->points.data(), recorded) << "frame " << i;
    ASSERT_EQ(t.trail->points.capacity(), capacity) << "frame " << i;
    ASSERT_EQ(line->points.data(), shown) << "frame " << i;
    // In the frame of a circle the live trail still shows the whole circle, as its fading copy
    // does; the next frame it starts again.
    if (t.spins == spins)
      ASSERT_EQ(line->points, t.trail->points) << "frame " << i;
    else
      ASSERT_EQ(line->points, t.fading().back()->get<engine::LineRenderer>()->points);
  }
  EXPECT_EQ(t.spins, 4);
  // Besides the live trail, only the fading ones of the circles of the last 3 s.
  EXPECT_EQ(t.lines().size(), 1u + t.fading().size());
}

TEST(Trail, AFinishedTrailFadesInHundredthsAndIsGoneThreeSecondsAfterItsCircle) {
  TrailRig t;
  t.trail->SetNewVector();
  t.frame_at({0, 0});
  t.walk(0, 1.5f, 6);
  ASSERT_EQ(t.spins, 1);
  ASSERT_EQ(t.fading().size(), 1u);
  const auto* line = t.fading().front()->get<engine::LineRenderer>();
  const std::vector<engine::Vec2> circle = line->points;
  EXPECT_EQ(circle.size(), 7u) << "the fading line keeps the whole circle";
  EXPECT_NEAR(line->width, 0.29f, 1e-6f) << "the first step comes at once";

  // A new trail records meanwhile: its per-frame update must leave the old one alone. At 60
  // frames a second, a step comes every 6 frames, and the 31st 180 frames after the circle.
  for (int i = 1; i < 180; ++i) {
    t.frame_at({9 + static_cast<float>(i) * 0.01f, 0});
    ASSERT_EQ(t.fading().size(), 1u) << "frame " << i << " after the circle";
    ASSERT_NEAR(line->width, 0.29f - 0.01f * static_cast<float>(i / 6), 1e-5f) << "frame " << i;
    ASSERT_NEAR(line->end_width, line->width, 1e-6f);
  }
  EXPECT_EQ(line->points, circle);
  t.frame_at({10.8f, 0});  // 3.0 s: the 31st step takes it to zero
  EXPECT_TRUE(t.fading().empty());
  ASSERT_NE(t.trail->live_line(), nullptr);
  EXPECT_EQ(t.trail->points.size(), 180u);
}

TEST(Trail, AFadingTrailGoesEvenWhenItsFadeIsCutShort) {
  TrailRig t;
  t.trail->SetNewVector();
  t.frame_at({0, 0});
  t.walk(0, 1.5f, 6);
  ASSERT_EQ(t.fading().size(), 1u);
  // Switched off, the trail's object ends the fade's sequence.
  t.trail->object().set_active(false);
  for (int i = 0; i < 200; ++i) t.game.world.step();
  EXPECT_EQ(t.fading().size(), 1u);
  for (int i = 0; i < 30; ++i) t.game.world.step();
  EXPECT_TRUE(t.fading().empty());
}

}  // namespace
}  // namespace po
