/*
 * Builds small worlds, attaches one hazard behaviour at a time, advances the world frame by frame
 * and compares positions, rotations, scales, parents and lifetimes with expected values. Fixtures
 * hold the shared scene, parameter structs hold the expected numbers, and the test bodies turn
 * frame counts into seconds through the two constants below. Random behaviour is covered by many
 * objects, many draws or several world seeds, after which the tests look at the extremes or at
 * which outcomes occurred. Objects that may be destroyed are watched through handles taken before
 * stepping, because a plain reference would dangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/CircleCollider.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/ArrowScr.h"
#include "gameplay/CotlsMove.h"
#include "gameplay/DestroObj.h"
#include "gameplay/FireBool.h"
#include "gameplay/LampRandom.h"
#include "gameplay/MetlaRotet.h"
#include "gameplay/MoveSkull.h"
#include "gameplay/StafScr.h"
#include "gameplay/ViliScr.h"
#include "gameplay/swordScr.h"

namespace po {
namespace {

using engine::Object;
using engine::ObjectHandle;
using engine::RigidBody;
using engine::Vec2;

constexpr int kFramesPerSecond = 60;
// Per-frame changes are divided by this to get rates per second, so it must equal the time that
// one world.step() advances.
constexpr float kStep = 1.0f / kFramesPerSecond;

// A play area with physics and the hazard container, stepped by hand.
class Hazards : public ::testing::Test {
 protected:
  // Physics is registered twice: as a system, so that it takes part in each step, and as a
  // service, so that behaviours can look it up.
  Hazards() {
    world.add_system(physics);
    world.services().provide(physics);
    block_main = &world.create_object("BlockMain");
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.step();
  }

  // Declared before the world so that it is destroyed after it; the world has been given a
  // reference to it.
  engine::Physics physics;
  engine::World world;
  Object* block_main = nullptr;
};

// --- DestroObj ---------------------------------------------------------------------------

struct BelowCase {
  float y;
  bool destroyed;
};

class DestroObjTest : public Hazards, public ::testing::WithParamInterface<BelowCase> {};

TEST_P(DestroObjTest, RemovesAnObjectOnlyOnceItIsBelowTheBottomLine) {
  Object& hazard = world.create_object("Tombstone", block_main);
  // With no RigidBody the object does not fall, so the height tested is exactly the one set here.
  hazard.set_world_position({0, GetParam().y});
  hazard.add<DestroObj>();
  const ObjectHandle handle(hazard);

  run(1);

  EXPECT_EQ(!handle, GetParam().destroyed);
}

// The limit itself is kept: -6.0 survives and -6.01 is removed. The 6.0 case shows that height is
// compared with its sign, not by distance from the centre.
INSTANTIATE_TEST_SUITE_P(Edge, DestroObjTest,
                         ::testing::Values(BelowCase{-6.0f, false}, BelowCase{-6.01f, true},
                                           BelowCase{6.0f, false}));

// --- CotlsMove ---------------------------------------------------------------------------

struct SwayCase {
  float start_x;
  // Where the sway turns: first from left to right, then from right to left.
  float turn_right_at;
  // The marks are x positions. Starting at 1.54, the hazard goes left to 1, which takes 0.54 s at
  // one unit per second, then right to 2 and back to 1, taking 1 s each way.
  float turn_left_at;
  // Seconds from the start to the first turn and between two turns.
  double first_turn_seconds;
  double half_cycle_seconds;
};

class CotlsMoveTest : public Hazards, public ::testing::WithParamInterface<SwayCase> {};

// Turning points are recorded where x stops going one way; a turn is allowed to overshoot a
// mark by one frame's move.
TEST_P(CotlsMoveTest, SwaysLeftFirstAndTurnsWhereTheWholePartOfXReachesAMark) {
  const SwayCase c = GetParam();
  Object& hazard = world.create_object("Cauldron", block_main);
  hazard.set_world_position({c.start_x, 6});
  hazard.add<CotlsMove>();

  struct Turn {
    float x;
    int frame;
  };
  std::vector<Turn> turns;
  float previous = c.start_x;
  // Starting with -1 means the first leftward move is not a turn. A hazard that set off to the
  // right would record a turn at its start position, which then fails against the first mark.
  int direction = -1;
  // Ten seconds leaves room for three turns in the slowest case: 1.77 + 2 + 2 = 5.77 s.
  for (int frame = 0; frame < 10 * kFramesPerSecond; ++frame) {
    world.step();
    const float x = hazard.world_position().x;
    ASSERT_FLOAT_EQ(hazard.world_position().y, 6) << "the sway moves x only";
    // A frame without movement has no direction, so it counts neither as a turn nor as a wrong
    // speed.
    if (x == previous)
      continue;
    ASSERT_NEAR(std::abs(x - previous), kStep, 1e-4) << "one unit per second, frame " << frame;
    const int now = x < previous ? -1 : 1;
    if (now != direction) {
      // A reversal shows one frame late, so the turning point is the position and frame before
      // this one.
      turns.push_back({previous, frame - 1});
      direction = now;
    }
    previous = x;
  }

  // Fatal on failure, because the code below indexes the first three turns.
  ASSERT_GE(turns.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The first turn is at the left end, so even indexes are left ends and odd ones right ends.
    const float mark = i % 2 == 0 ? c.turn_right_at : c.turn_left_at;
    EXPECT_NEAR(turns[i].x, mark, kStep + 1e-4) << "turn " << i;
  }
  // Frame indexes start at 0, so a turn after 60 steps has index 59. The two-frame tolerance
  // covers that and the overshoot of one frame.
  EXPECT_NEAR(turns[0].frame / double{kFramesPerSecond}, c.first_turn_seconds, 2.0 / 60);
  EXPECT_NEAR((turns[1].frame - turns[0].frame) / double{kFramesPerSecond}, c.half_cycle_seconds,
              2.0 / 60);
  EXPECT_NEAR((turns[2].frame - turns[1].frame) / double{kFramesPerSecond}, c.half_cycle_seconds,
              2.0 / 60);
}

INSTANTIATE_TEST_SUITE_P(Lanes, CotlsMoveTest,
                         ::testing::Values(
                             // Whole part 0: marks -1 and 1.
                             SwayCase{0.0f, -1.0f, 1.0f, 1.0, 2.0},
                             // Whole part 1: marks 0 and 2; it turns as x drops below 1.
                             SwayCase{1.54f, 1.0f, 2.0f, 0.54, 1.0},
                             // Whole part -1: marks -2 and 0; it turns as x rises above -1.
                             SwayCase{-1.54f, -2.0f, -1.0f, 0.46, 1.0},
                             SwayCase{0.77f, -1.0f, 1.0f, 1.77, 2.0}));

TEST_F(Hazards, SwayLeavesThePhysicsFallAlone) {
  Object& hazard = world.create_object("Cauldron", block_main);
  hazard.set_world_position({0, 6});
  hazard.add<RigidBody>();
  // Gives the body mass; without it gravity would not pull the hazard down.
  hazard.add<engine::CircleCollider>(0.25f);
  hazard.add<CotlsMove>();

  run(kFramesPerSecond);

  // Free fall from rest for one second under 9.81 units/s².
  EXPECT_NEAR(hazard.world_position().y, 6 - 0.5 * 9.81, 0.15);
  // The sway must still cover its one unit to the left while the body falls; neither motion may
  // overwrite the other's axis.
  EXPECT_NEAR(hazard.world_position().x, -1, kStep + 1e-4);
}

// --- Spinners ------------------------------------------------------------------------------

struct SpinCase {
  std::string kind;
  // The direction is 1 for counter-clockwise and -1 for clockwise.
  std::function<int(Object&)> add;  // adds the behaviour, returns its spin direction
  int min_rate;
  int max_rate;
};

class SpinnerTest : public ::testing::TestWithParam<SpinCase> {};

// Rotation is reset before every frame, so each frame's turn is measured exactly.
TEST_P(SpinnerTest, TurnsEachFrameAtARateWithinItsBoundsInItsOwnDirection) {
  const SpinCase& c = GetParam();
  engine::World world;
  std::vector<std::pair<Object*, int>> spinners;
  for (int i = 0; i < 16; ++i) {
    Object& o = world.create_object(c.kind);
    o.add<RigidBody>();  // inert without physics; the fall-rate kinds need one
    spinners.emplace_back(&o, c.add(o));
  }

  // Both start outside the expected rates, so the first sample replaces them.
  int slowest = 1000;
  int fastest = 0;
  int counter_clockwise = 0;
  for (const auto& s : spinners) counter_clockwise += s.second == 1 ? 1 : 0;
  for (int frame = 0; frame < 200; ++frame) {
    for (auto& s : spinners) s.first->set_local_rotation(0);
    world.step();
    for (auto& [o, x] : spinners) {
      ASSERT_TRUE(x == 1 || x == -1);
      // Multiplying by the direction makes a correct turn positive: -2.5 degrees in a frame with
      // direction -1 gives 150 degrees per second. A turn the wrong way comes out negative and
      // pulls the slowest rate below its bound.
      const double rate = o->local_rotation() / kStep * x;
      const int whole = static_cast<int>(std::lround(rate));
      ASSERT_NEAR(rate, whole, 1e-2) << "a whole number of degrees per second";
      slowest = std::min(slowest, whole);
      fastest = std::max(fastest, whole);
    }
  }

  // Sixteen spinners over 200 frames give 3200 samples of 100 possible whole rates, enough to meet
  // both ends. Testing for equality also catches a range that is too narrow.
  EXPECT_EQ(slowest, c.min_rate);
  EXPECT_EQ(fastest, c.max_rate);
  // Both directions must occur among the sixteen, so a fixed direction fails.
  EXPECT_GT(counter_clockwise, 0);
  EXPECT_LT(counter_clockwise, 16);
}

// The kind becomes part of the test's name, so it must be unique within the suite and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpinnerTest,
    ::testing::Values(SpinCase{"Broom", [](Object& o) { return o.add<MetlaRotet>().x; }, 50, 149},
                      SpinCase{"Web", [](Object& o) { return o.add<ViliScr>().x; }, 50, 149},
                      SpinCase{"Sword", [](Object& o) { return o.add<swordScr>().x; }, 150, 249}),
    [](const auto& param_info) { return param_info.param.kind; });

// --- Fall rate -----------------------------------------------------------------------------

struct FallCase {
  std::string kind;
  std::function<void(Object&)> add;
};

class FallRateTest : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallRateTest, GravityScaleIsATenthFromOneToSevenWithTheEndsHalfAsLikely) {
  engine::World world;
  const FallCase& c = GetParam();
  // The body is added before the behaviour, so the behaviour can find it when it is added itself.
  const engine::Template hazard = [&c](engine::World& w) -> Object& {
    Object& o = w.create_object(c.kind);
    o.add<RigidBody>();
    c.add(o);
    return o;
  };

  std::map<int, int> tenths;
  // With the ends at half weight there are twelve shares: 1400 / 12 is about 117 draws for an end
  // and twice that, about 233, for an inner value. The limit of 150 used below separates the two.
  constexpr int kDraws = 1400;
  for (int i = 0; i < kDraws; ++i) {
    // Read without stepping the world, so the scale must already be set when instantiation
    // returns.
    const float scale = world.instantiate(hazard).get<RigidBody>()->gravity_scale;
    const int k = static_cast<int>(std::lround(scale * 10));
    ASSERT_EQ(scale, static_cast<float>(k / 10.0)) << "exactly a tenth";
    ++tenths[k];
  }

  // Seven different whole keys, the lowest 1 and the highest 7, mean that no tenth between them is
  // missing.
  ASSERT_EQ(tenths.size(), 7u);
  EXPECT_EQ(tenths.begin()->first, 1);
  EXPECT_EQ(tenths.rbegin()->first, 7);
  // About 100 draws for each end and 200 for each value between.
  for (int k : {1, 7}) EXPECT_LT(tenths[k], 150) << k;
  for (int k = 2; k <= 6; ++k) EXPECT_GT(tenths[k], 150) << k;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FallRateTest,
                         ::testing::Values(FallCase{"Skull", [](Object& o) { o.add<MoveSkull>(); }},
                                           FallCase{"Sword", [](Object& o) { o.add<swordScr>(); }}),
                         [](const auto& param_info) { return param_info.param.kind; });

TEST(FallRate, ReachesABodyAddedAfterTheBehaviour) {
  engine::World world;
  Object& skull = world.create_object("Skull");
  skull.add<MoveSkull>();
  auto& body = skull.add<RigidBody>();
  // The body still has its default scale here, which proves that the change checked below happens
  // during the step.
  ASSERT_EQ(body.gravity_scale, 1);

  world.step();

  EXPECT_GE(body.gravity_scale, 0.1f);
  EXPECT_LE(body.gravity_scale, 0.7f);
}

// --- Size pulses ---------------------------------------------------------------------------

struct PulseCase {
  std::string kind;
  std::function<void(Object&)> add;
  float a;
  // The two sizes alternate, beginning and ending with the first: a, b, a, b, a, and then the
  // final 0.3.
  float b;
};

class PulseTest : public ::testing::TestWithParam<PulseCase> {};

TEST_P(PulseTest, PulsesFiveTimesAfterOneOrTwoSecondsAndEndsAtFullSize) {
  const PulseCase& c = GetParam();
  std::vector<int> waits;
  // Each seed gives one wait, and the six together must show both a one-second and a two-second
  // wait.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    engine::World world(engine::WorldDef{.seed = seed});
    Object& o = world.create_object(c.kind);
    c.add(o);

    std::vector<float> sizes;
    int first_change = -1;
    int final_frame = -1;
    for (int frame = 0; frame < 4 * kFramesPerSecond; ++frame) {
      world.step();
      const Vec2 s = o.local_scale();
      ASSERT_EQ(s.x, s.y);
      // A scale of 1 is the one the object was created with, so these frames come before the first
      // pulse.
      if (s.x == 1.0f)
        continue;
      if (sizes.empty() || sizes.back() != s.x) {
        sizes.push_back(s.x);
        if (first_change < 0)
          first_change = frame;
        // Overwritten at each change of size, so after the loop it holds the frame in which the
        // last size appeared.
        final_frame = frame;
      }
    }

    EXPECT_EQ(sizes, (std::vector<float>{c.a, c.b, c.a, c.b, c.a, 0.3f})) << "seed " << seed;
    // A wait of one second ends in frame 60, counted from 0, so the remainder is 0 and the
    // quotient is the wait. If the size never changed, the value is still -1 and this fails.
    ASSERT_EQ(first_change % kFramesPerSecond, 0) << "a whole number of seconds";
    waits.push_back(first_change / kFramesPerSecond);
    // The full size comes a second of pulses after the wait: 2 or 3 s after the start.
    EXPECT_EQ(final_frame - first_change, kFramesPerSecond);
    EXPECT_GE(final_frame, 2 * kFramesPerSecond);
    EXPECT_LE(final_frame, 3 * kFramesPerSecond);
  }
  EXPECT_NE(std::find(waits.begin(), waits.end(), 1), waits.end());
  EXPECT_NE(std::find(waits.begin(), waits.end(), 2), waits.end());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PulseTest,
    ::testing::Values(PulseCase{"Lamp", [](Object& o) { o.add<LampRandom>(); }, 0.15f, 0.2f},
                      PulseCase{"Web", [](Object& o) { o.add<ViliScr>(); }, 0.21f, 0.2f}),
    [](const auto& param_info) { return param_info.param.kind; });

// --- ArrowScr ------------------------------------------------------------------------------

TEST(ArrowScrTest, WarnsAfterWholeSecondsThenLeavesItsMountAndShootsDown) {
  std::vector<int> warned_after;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    engine::Physics physics;
    engine::World world(engine::WorldDef{.seed = seed});
    world.add_system(physics);
    world.services().provide(physics);
    Object& block_main = world.create_object("BlockMain");
    Object& mount = world.create_object("Tombstone", &block_main);
    mount.set_world_position({0.77f, 3});
    Object& arrow = world.create_object("Arrow", &mount);
    // Half a unit below a mount at height 3 puts the arrow at 2.5 in the world, the height it must
    // keep when it changes parent.
    arrow.set_local_position({0, -0.5f});
    auto& body = arrow.add<RigidBody>();
    // Physics leaves the arrow alone while it hangs, so the later movement shows that the launch
    // switched it on.
    body.simulated = false;
    Object& warning = world.create_object("Warning", &arrow);
    warning.set_active(false);
    arrow.add<ArrowScr>();

    int warned = -1;
    int frame = 0;
    // Ends at the launch, seen as a change of parent. Five seconds is enough for the longest wait
    // of three plus one of warning.
    for (; frame < 5 * kFramesPerSecond && arrow.parent() == &mount; ++frame) {
      world.step();
      if (warned < 0 && warning.active_self())
        warned = frame;
    }
    ASSERT_GE(warned, 0) << "seed " << seed;
    ASSERT_EQ(warned % kFramesPerSecond, 0);
    warned_after.push_back(warned / kFramesPerSecond);
    // The loop counter has already moved past the launch frame. With the warning in frame 60 and
    // the launch in frame 120, the loop ends at 121, and 121 - 1 - 60 is 60.
    EXPECT_EQ(frame - 1 - warned, kFramesPerSecond) << "launched a second after the warning";
    ASSERT_EQ(arrow.parent(), &block_main);
    EXPECT_NEAR(arrow.world_position().x, 0.77f, 1e-5);
    EXPECT_NEAR(arrow.world_position().y, 2.5f, 1e-5);

    world.step();
    // One step at 10 units per second is about 0.167 units, so the arrow should be near 2.333.
    EXPECT_NEAR(arrow.world_position().y, 2.5f - 10 * kStep, 0.01) << "10 units/s down";
    EXPECT_NEAR(arrow.world_position().x, 0.77f, 1e-5);
  }
  for (int s : {1, 2, 3})
    EXPECT_NE(std::find(warned_after.begin(), warned_after.end(), s), warned_after.end()) << s;
}

// --- StafScr and FireBool ------------------------------------------------------------------

// A staff falling through the play area with its firing end above its centre.
class Staff : public Hazards {
 protected:
  Staff() {
    Object& staff_object = world.create_object("Staff", block_main);
    staff_ = &staff_object;
    // The staff gets no RigidBody, so gravity does not carry it away during the longer tests.
    staff_object.set_world_position({0.77f, 2});
    tip = &world.create_object("Tip", &staff_object);
    tip->set_local_position({0, 0.5f});
    tail = &world.create_object("Tail", &staff_object);
    // Tip and tail both lie on the staff's own y axis, so the line from tail to tip is its firing
    // direction at whatever angle it stands.
    tail->set_local_position({0, 0.2f});
    staff = &staff_object.add<StafScr>();
    staff->bols = [](engine::World& w) -> Object& {
      Object& ball = w.create_object("Fireball");
      auto& body = ball.add<RigidBody>();
      body.type = engine::BodyType::Kinematic;
      body.simulated = false;
      ball.add<FireBool>();
      // The trail has to be the ball's first child, because the tests reach it through
      // children().front(). It starts inactive so that its being switched on can be seen.
      Object& trail = w.create_object("Trail", &ball);
      trail.add<engine::ParticleSystem>();
      trail.set_active(false);
      return ball;
    };
  }

  Object& staff_object() const { return *staff_; }
  // The fireball currently held or flying, the earliest made first.
  std::vector<Object*> fireballs() const {
    std::vector<Object*> out;
    for (auto* f : world.find_all<FireBool>()) out.push_back(&f->object());
    return out;
  }

  Object* staff_ = nullptr;
  StafScr* staff = nullptr;
  Object* tip = nullptr;
  Object* tail = nullptr;
};

TEST_F(Staff, HoldsStillWhileAimingThenShootsAlongItsAxisForTenUnits) {
  // Frame by frame until the first fireball appears.
  float previous_rotation = staff_object().local_rotation();
  int frame = 0;
  for (; fireballs().empty(); ++frame) {
    ASSERT_LT(frame, 3 * kFramesPerSecond) << "a fireball within two seconds";
    world.step();
    // The staff may spin either way, so only the size of the turn is compared.
    const double rate = std::abs(staff_object().local_rotation() - previous_rotation) / kStep;
    EXPECT_GE(rate, 50 - 1e-2);
    EXPECT_LE(rate, 149 + 1e-2);
    previous_rotation = staff_object().local_rotation();
  }
  EXPECT_GE(frame, kFramesPerSecond / 2);
  Object& ball = *fireballs().front();
  auto& fire = *ball.get<FireBool>();
  const ObjectHandle handle(ball);
  EXPECT_EQ(ball.parent(), &staff_object());
  EXPECT_TRUE(ball.children().front()->active_self()) << "its trail shows while it aims";

  // A second of aiming: the staff holds its angle and the ball sits at the firing end.
  const float aim = staff_object().local_rotation();
  // The flag is tested before each step, so it must stay false through 59 steps and be set by the
  // sixtieth.
  for (int i = 0; i < kFramesPerSecond; ++i) {
    ASSERT_FALSE(fire.fire) << "launched early, frame " << i;
    world.step();
    EXPECT_EQ(staff_object().local_rotation(), aim);
    // Also holds in the launch frame, since the ball leaves its parent at the tip and starts to
    // move in the next frame.
    EXPECT_NEAR((ball.world_position() - tip->world_position()).length(), 0, 1e-4);
  }
  ASSERT_TRUE(fire.fire);
  EXPECT_EQ(ball.parent(), block_main);
  const Vec2 axis = tip->world_position() - tail->world_position();
  // Divided by its length of 0.3 to give the unit vector that the stored direction must match.
  const Vec2 expected = axis * (1 / axis.length());
  EXPECT_NEAR(fire.direction.x, expected.x, 1e-5);
  EXPECT_NEAR(fire.direction.y, expected.y, 1e-5);
  EXPECT_NEAR((fire.startpos - tip->world_position()).length(), 0, 1e-4);
  EXPECT_FLOAT_EQ(ball.children().front()->get<engine::ParticleSystem>()->def.lifetime_max, 0.4f);

  // Flies on its own at 5 units/s, however the staff turns, and burns out 10 units out.
  const Vec2 launch = fire.startpos;
  world.step();
  EXPECT_NE(staff_object().local_rotation(), aim) << "the staff spins again";
  // One step has been made since the launch, so the first position checked is one frame's flight
  // out.
  int flown = 1;
  // The handle is tested before the ball is used, because the reference is invalid once the ball
  // is destroyed.
  for (; handle && flown < 3 * kFramesPerSecond; ++flown) {
    const Vec2 at = ball.world_position();
    const Vec2 along = launch + expected * (5 * kStep * static_cast<float>(flown));
    ASSERT_NEAR((at - along).length(), 0, 1e-3) << "frame " << flown;
    world.step();
  }
  // Ten units at 5 units per second take 2 s, or 120 frames.
  EXPECT_NEAR(flown, 2 * kFramesPerSecond, 2) << "gone two seconds after the launch";
}

TEST_F(Staff, KeepsFiringWithPausesOfHalfASecondToTwo) {
  // Ids are remembered instead of pointers, since a new fireball could be allocated at the address
  // of a destroyed one.
  std::set<engine::ObjectId> seen;
  std::vector<int> made;
  // Even with the longest waits, the fireballs appear by about 2, 5, 8 and 11 s, so twelve seconds
  // give at least three.
  for (int frame = 0; frame < 12 * kFramesPerSecond; ++frame) {
    world.step();
    for (Object* ball : fireballs()) {
      if (seen.insert(ball->id()).second)
        made.push_back(frame);
    }
  }

  ASSERT_GE(made.size(), 3u);
  for (std::size_t i = 1; i < made.size(); ++i) {
    // A second of aiming, then the pause.
    const int pause = made[i] - made[i - 1] - kFramesPerSecond;
    // Balls made in frames 40 and 145 are 105 frames apart; less 60 of aiming, the pause is 45
    // frames, or 0.75 s. One frame of slack is allowed at both ends.
    EXPECT_GE(pause, kFramesPerSecond / 2 - 1) << i;
    EXPECT_LE(pause, 2 * kFramesPerSecond + 1) << i;
  }
}

TEST_F(Staff, RemovedWhileAimingNeitherLaunchesNorMakesAnotherFireball) {
  while (fireballs().empty()) world.step();
  Object& ball = *fireballs().front();
  // Removes the behaviour alone; the staff object and the ball attached to it remain.
  staff_object().remove(*staff);
  const float frozen = staff_object().local_rotation();

  // Longer than the aiming second plus the longest pause, so a launch or another fireball still
  // pending would show up.
  run(5 * kFramesPerSecond);

  EXPECT_EQ(fireballs().size(), 1u);
  EXPECT_FALSE(ball.get<FireBool>()->fire);
  EXPECT_EQ(ball.parent(), &staff_object());
  EXPECT_EQ(staff_object().local_rotation(), frozen);
}

TEST(FireBoolTest, AnUnlaunchedFireballStaysAnywhereInThePlayArea) {
  engine::World world;
  Object& ball = world.create_object("Fireball");
  // Near a lower corner, just above the -6 line and about 6.5 units from the centre. The fire flag
  // is not set, so the step must neither move nor remove the ball.
  ball.set_world_position({2.8f, -5.9f});
  ball.add<FireBool>();
  const ObjectHandle handle(ball);

  world.step();

  EXPECT_TRUE(handle);
  EXPECT_FLOAT_EQ(ball.world_position().x, 2.8f);
}

}  // namespace
}  // namespace po
