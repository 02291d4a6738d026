// The autopilot's eyes and judgement, on hand-made scenes: what it counts as a threat, and which
// way it turns from one.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/AutoPilot.h"
#include "state/TagsEnum.h"

namespace po {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The head at the bottom of its circle: counter-clockwise (+1) carries it to the right.
AutoPilot::Head head_at_bottom() {
  return {.pivot = {0, 0}, .angle = -kPi / 2, .orbit = 1.5f, .radius = 0.3f, .turn_rate = kPi};
}

// A still box of half-size 0.2 on the head's circle, `radians` counter-clockwise from the head.
AutoPilot::Threat still_box_on_the_circle(float radians) {
  const AutoPilot::Head head = head_at_bottom();
  const float a = head.angle + radians;
  const engine::Vec2 c = head.pivot + engine::Vec2{std::cos(a), std::sin(a)} * head.orbit;
  AutoPilot::Threat t;
  t.box.add(c - engine::Vec2{0.2f, 0.2f});
  t.box.add(c + engine::Vec2{0.2f, 0.2f});
  return t;
}

TEST(AutoPilot, TurnsAwayFromWhatLiesAheadOnTheCircle) {
  struct Case {
    const char* what;
    std::vector<AutoPilot::Threat> threats;
    int direction;
  };
  const Case cases[] = {
      {"nothing in view: the way it starts", {}, 1},
      {"a box ahead counter-clockwise", {still_box_on_the_circle(0.6f)}, -1},
      {"a box ahead clockwise", {still_box_on_the_circle(-0.6f)}, 1},
      // Both ways meet a box; the far one is met later, and later is better.
      {"boxes both ways, the clockwise one nearer",
       {still_box_on_the_circle(-0.55f), still_box_on_the_circle(1.4f)},
       1},
      {"boxes both ways, the counter-clockwise one nearer",
       {still_box_on_the_circle(0.55f), still_box_on_the_circle(-1.4f)},
       -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoPilot::choose_direction(c.threats, head_at_bottom()), c.direction) << c.what;
  }
}

TEST(AutoPilot, ForeseesWhereAHazardIsGoingByItsVelocity) {
  // A box above the head's left side, and its course: down and to the right, onto the circle
  // where the head would be 0.3 s from now turning right.
  AutoPilot::Threat box;
  box.box.add({-0.816f, -0.081f});
  box.box.add({-0.416f, 0.319f});
  const engine::Vec2 course{4, -5};

  // Standing there it is only something to give a wide berth: away from it, to the right.
  EXPECT_EQ(AutoPilot::choose_direction({box}, head_at_bottom()), 1);
  // Moving, it sweeps across the way to the right: left it is, behind it.
  box.velocity = course;
  EXPECT_EQ(AutoPilot::choose_direction({box}, head_at_bottom()), -1);
}

// A hazard container as the play scene has one, filled by hand.
class WhatThePilotSees : public ::testing::Test {
 protected:
  WhatThePilotSees() {
    world_.add_system(physics_);
    world_.services().provide(physics_);
  }

  engine::Object& falling(const std::string& name, engine::Vec2 at, engine::Object* parent,
                          TagsEnum tag = TagsEnum::block) {
    engine::Object& o = world_.create_object(name, parent);
    o.set_tag(std::string(name_of(tag)));
    o.set_world_position(at);
    o.add<engine::RigidBody>().gravity_scale = 0;
    o.add<engine::BoxCollider>(engine::Vec2{0.4f, 0.4f});
    return o;
  }

  std::vector<engine::Vec2> seen() {
    // The view of the play scene's camera: 5 units up and down, 9:16 across.
    AutoPilot::Box view;
    view.add({-2.8125f, -5});
    view.add({2.8125f, 5});
    std::vector<AutoPilot::Threat> threats;
    AutoPilot::collect_threats(container_, head_at_bottom(), view, threats);
    std::vector<engine::Vec2> centres;
    for (const auto& t : threats)
      centres.push_back({(t.box.min_x + t.box.max_x) / 2, (t.box.min_y + t.box.max_y) / 2});
    return centres;
  }

  engine::Physics physics_;
  engine::World world_;
  engine::Object& container_ = world_.create_object("BlockMain");
};

TEST_F(WhatThePilotSees, OnlyArmedHazardsOnScreenThatCanReachTheCircle) {
  falling("near", {0.8f, -1.0f}, &container_);
  // Part of the sky the camera does not show yet, though falling fast enough to matter soon.
  falling("above the screen", {0.5f, 5.4f}, &container_)
      .get<engine::RigidBody>()
      ->set_velocity({0, -9});
  falling("a coin", {-1.6f, -1.2f}, &container_, TagsEnum::coin);
  falling("inactive", {0, -1.2f}, &container_).set_active(false);
  falling("not simulated", {0.2f, -1.2f}, &container_)
      .get<engine::RigidBody>()
      ->set_simulated(false);
  // Slow and far from the circle: nothing to think about yet.
  falling("far and slow", {-2.5f, 4.5f}, &container_);
  // A shot hangs below the hazard that loosed it.
  engine::Object& bow = falling("bow", {2.6f, 4.6f}, &container_);
  falling("arrow", {-0.9f, -0.9f}, &bow);
  world_.step();

  const std::vector<engine::Vec2> centres = seen();
  ASSERT_EQ(centres.size(), 2u);
  // In the order they hang: the near box, then the bow's arrow.
  EXPECT_NEAR(centres[0].x, 0.8f, 1e-4f);
  EXPECT_NEAR(centres[0].y, -1.0f, 1e-4f);
  EXPECT_NEAR(centres[1].x, -0.9f, 1e-4f);
  EXPECT_NEAR(centres[1].y, -0.9f, 1e-4f);
}

}  // namespace
}  // namespace po
