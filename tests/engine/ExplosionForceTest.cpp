/*
 * Checks the velocity an explosion gives to the bodies around it, by distance, direction, kind of
 * body and mass. Each test places balls through the fixture, steps the world, calls explode() and
 * steps again, and only then reads the velocities. Gravity is off and the balls start at rest, so
 * the speed they show comes from the blast.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/CircleCollider.h"
#include "engine/ExplosionForce.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace engine {
namespace {

// A weightless world of unit-mass balls, so one step of a push of F changes a velocity by F/60.
class ExplosionForceTest : public ::testing::Test {
 protected:
  ExplosionForceTest() {
    world.add_system(physics);
    world.services().provide(physics);
    physics.set_gravity({0, 0});
    blast = &world.create_object("blast").add<ExplosionForce>();
  }

  RigidBody& ball(Vec2 at) {
    Object& o = world.create_object("ball");
    o.set_local_position(at);
    auto& body = o.add<RigidBody>();
    body.mass = 1;
    o.add<CircleCollider>(0.05f);
    return body;
  }

  // Members are destroyed in reverse order, so physics stands before world, which is handed it in
  // the constructor, and outlives it.
  Physics physics;
  World world;
  ExplosionForce* blast = nullptr;
};

TEST_F(ExplosionForceTest, BodiesArePushedAwayAndUpHarderTheNearerTheyAre) {
  const Vec2 at{1, 2};
  const float step = 1.0f / 60;
  // Length of the sideways direction (1, 0) once a lift of 0.4 is added. Dividing by it keeps the
  // total push at 3: about 2.79 sideways and 1.11 up, each times the step.
  const float side = std::hypot(1.0f, 0.4f);
  struct Case {
    const char* what;
    Vec2 offset;
    Vec2 velocity;
  };
  const Case cases[] = {
      {"at the centre: straight up at full force", {0, 0}, {0, 6 * step}},
      {"half way out to the side: half force, tilted up",
       {1.5f, 0},
       {3 * step / side, 1.2f * step / side}},
      {"half way out above: half force, straight up", {0, 1.5f}, {0, 3 * step}},
      {"half way out below: the lift takes nothing from a push that points down",
       {0, -1.5f},
       {0, -3 * step}},
      {"near the edge, up and to the left", {-2.4f, 1.8f}, {0, 0}},  // 3 away: on the edge
      {"outside the blast", {3.5f, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RigidBody& body = ball(at + c.offset);
    world.step();
    blast->explode(at);
    world.step();
    EXPECT_NEAR(body.velocity().x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(body.velocity().y, c.velocity.y, 1e-5f);
    // The ball is removed before the next case, so each blast meets only its own ball.
    world.destroy(body.object());
    world.step();
  }
}

TEST_F(ExplosionForceTest, OnlyDynamicSimulatedBodiesOfActiveObjectsArePushed) {
  RigidBody& moving = ball({0.5f, 0});
  RigidBody& kinematic = ball({-0.5f, 0});
  kinematic.type = BodyType::Kinematic;
  RigidBody& fixed = ball({0, 0.5f});
  fixed.type = BodyType::Static;
  RigidBody& asleep = ball({0, -0.5f});
  asleep.simulated = false;
  RigidBody& hidden = ball({0.5f, 0.5f});
  hidden.object().set_active(false);
  world.step();

  blast->explode({0, 0});
  world.step();

  EXPECT_GT(moving.velocity().x, 0);
  for (RigidBody* still : {&kinematic, &fixed, &asleep}) {
    EXPECT_EQ(still->velocity(), (Vec2{0, 0}));
  }
  // The velocity is read only after the object is active again and stepped, which would reveal a
  // push that had been queued.
  hidden.object().set_active(true);
  world.step();
  EXPECT_EQ(hidden.velocity(), (Vec2{0, 0})) << "no push saved up for later";
}

TEST_F(ExplosionForceTest, APushMovesALighterBodyFurther) {
  RigidBody& light = ball({1, 0});
  RigidBody& heavy = ball({-1, 0});
  heavy.mass = 4;
  world.step();
  blast->explode({0, 0});
  world.step();
  // Both balls are 1 away from the centre and get the same force, so four times the mass gains a
  // quarter of the speed.
  EXPECT_NEAR(light.velocity().length(), 4 * heavy.velocity().length(), 1e-5f);
}

}  // namespace
}  // namespace engine
