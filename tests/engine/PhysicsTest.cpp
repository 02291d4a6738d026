#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/CircleCollider.h"
#include "engine/Physics.h"
#include "engine/PolygonCollider.h"
#include "engine/RigidBody.h"
#include "engine/World.h"

namespace {

using engine::BodyType;
using engine::BoxCollider;
using engine::CircleCollider;
using engine::Object;
using engine::Physics;
using engine::PolygonCollider;
using engine::RigidBody;
using engine::Vec2;
using engine::World;

using Journal = std::vector<std::string>;

// Notes "label>other" for every collision begin, and checks that it arrives outside the step
// with the poses of the step already written back.
class Hits : public engine::Behaviour {
 public:
  Hits(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void on_collision_begin(Object& other) override {
    journal_.push_back(label_ + ">" + other.name());
    if (auto* physics = world().services().find<Physics>()) {
      EXPECT_FALSE(physics->stepping());
    }
    if (auto* body = object().get<RigidBody>()) {
      EXPECT_NEAR(body->position().x, object().world_position().x, 1e-4);
      EXPECT_NEAR(body->position().y, object().world_position().y, 1e-4);
    }
  }

 private:
  Journal& journal_;
  std::string label_;
};

// Destroys whatever it touches.
class Smash : public engine::Behaviour {
 public:
  explicit Smash(Journal& journal) : journal_(journal) {}
  void on_collision_begin(Object& other) override {
    journal_.push_back("smash>" + other.name());
    world().destroy(other);
  }

 private:
  Journal& journal_;
};

// Turns its object at a steady rate, as a rotor carrying heads does.
class Spin : public engine::Behaviour {
 public:
  explicit Spin(float degrees_per_second) : rate_(degrees_per_second) {}
  void on_frame() override { object().rotate(rate_ * static_cast<float>(world().delta_time())); }

 private:
  float rate_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    world.add_system(physics);
    world.services().provide(physics);
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.step();
  }

  // A dynamic ball of radius 0.25.
  Object& ball(std::string name, Vec2 at) {
    Object& o = world.create_object(std::move(name));
    o.set_local_position(at);
    o.add<RigidBody>();
    o.add<CircleCollider>(0.25f);
    return o;
  }

  // A 10 x 1 slab without a body of its own, its top at y = 0.5.
  Object& ground() {
    Object& o = world.create_object("ground");
    o.add<BoxCollider>(Vec2{10, 1});
    return o;
  }

  Physics physics;
  World world;
  Journal journal;
};

TEST_F(PhysicsTest, ABallLandingOnTheGroundBeginsOnceOnEachSideInBehaviourOrder) {
  Object& b = ball("ball", {0, 2});
  b.add<Hits>(journal, "ball1");
  b.add<Hits>(journal, "ball2");
  ground().add<Hits>(journal, "ground");

  run(120);  // lands after about half a second and then rests

  EXPECT_EQ(journal, (Journal{"ball1>ground", "ball2>ground", "ground>ball"}));
  EXPECT_NEAR(b.world_position().y, 0.75f, 0.02f);
}

TEST_F(PhysicsTest, AHookThatDestroysTheOtherObjectStopsEveryFurtherDelivery) {
  Object& b = ball("ball", {0, 2});
  b.add<Smash>(journal);
  b.add<Hits>(journal, "ball");
  ground().add<Hits>(journal, "ground");

  run(120);

  EXPECT_EQ(journal, Journal{"smash>ground"});
  EXPECT_LT(b.world_position().y, 0.0f) << "with the ground gone the ball falls on";
}

TEST_F(PhysicsTest, ATouchingEpisodeBeginsOnceAndAgainAfterTheBallIsLiftedAndFallsBack) {
  Object& b = ball("ball", {0, 2});
  b.add<Hits>(journal, "ball");
  ground();

  run(120);
  ASSERT_EQ(journal.size(), 1u);
  b.set_local_position({0, 3});  // a teleport: physics must follow the object
  world.step();
  EXPECT_GT(b.world_position().y, 2.9f);
  run(120);

  EXPECT_EQ(journal, (Journal{"ball>ground", "ball>ground"}));
}

TEST_F(PhysicsTest, AnOutlineOfSeveralPiecesIsOneColliderToTouch) {
  Object& b = ball("ball", {0, 2});
  b.add<Hits>(journal, "ball");
  // Two squares meeting under the ball's landing point.
  Object& slab = world.create_object("slab");
  slab.add<PolygonCollider>(
      std::vector<std::vector<Vec2>>{{{-1, -0.5f}, {0, -0.5f}, {0, 0.5f}, {-1, 0.5f}},
                                     {{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 0.5f}}});

  run(120);
  EXPECT_NEAR(b.world_position().y, 0.75f, 0.02f);
  // Growing the slab rebuilds its pieces under the resting ball: still the same contact.
  slab.set_local_scale({1.01f, 1});
  run(30);

  EXPECT_EQ(journal, Journal{"ball>slab"});
}

TEST_F(PhysicsTest, LayersCollideByTheMatrix) {
  struct Case {
    int ball_layer;
    int ground_layer;
    bool block_them;
    bool expect_landing;
  };
  for (const Case& c : {Case{0, 0, false, true}, Case{1, 2, true, false}, Case{1, 3, true, true},
                        Case{31, 31, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.ball_layer << " vs " << c.ground_layer);
    Physics local;
    World w;
    w.add_system(local);
    w.services().provide(local);
    if (c.block_them) {
      local.set_layers_collide(1, 2, false);
      local.set_layers_collide(31, 31, false);
    }
    Journal seen;
    Object& b = w.create_object("ball");
    b.set_layer(c.ball_layer);
    b.set_local_position({0, 2});
    b.add<RigidBody>();
    b.add<CircleCollider>(0.25f);
    b.add<Hits>(seen, "ball");
    Object& g = w.create_object("ground");
    g.set_layer(c.ground_layer);
    g.add<BoxCollider>(Vec2{10, 1});
    for (int i = 0; i < 120; ++i) w.step();

    EXPECT_EQ(seen.size(), c.expect_landing ? 1u : 0u);
    EXPECT_EQ(b.world_position().y > 0.5f, c.expect_landing);
  }
}

TEST_F(PhysicsTest, BlockingTwoLayersLetsABallAlreadyRestingFallThrough) {
  Object& b = ball("ball", {0, 2});
  b.set_layer(1);
  ground().set_layer(2);
  run(60);
  ASSERT_NEAR(b.world_position().y, 0.75f, 0.02f);

  physics.set_layers_collide(2, 1, false);
  run(60);

  EXPECT_LT(b.world_position().y, 0.0f);
  EXPECT_FALSE(physics.layers_collide(1, 2));
  EXPECT_TRUE(physics.layers_collide(1, 1));
}

TEST_F(PhysicsTest, ATriggerReportsTheBeginningAndLetsTheBallThrough) {
  Object& b = ball("ball", {0, 2});
  b.add<Hits>(journal, "ball");
  Object& g = ground();
  g.get<BoxCollider>()->is_trigger = true;
  g.add<Hits>(journal, "ground");

  run(120);

  EXPECT_EQ(journal, (Journal{"ball>ground", "ground>ball"}));
  EXPECT_LT(b.world_position().y, -1.0f);
}

TEST_F(PhysicsTest, PointQueriesFindTheCollidersUnderThePointEarliestFirst) {
  Object& big = world.create_object("big");  // a unit box scaled to 2 x 2, turned 45 degrees
  big.add<BoxCollider>();
  big.set_local_scale({2, 2});
  big.set_local_rotation(45);
  Object& sensor = world.create_object("sensor");
  sensor.set_local_position({3, 0});
  sensor.add<CircleCollider>(0.5f).is_trigger = true;
  Object& wedge = world.create_object("wedge");  // a triangle overlapping the box's right corner
  wedge.add<PolygonCollider>().set_points({{1, -0.5f}, {2, 0}, {1, 0.5f}});
  Object& hidden = world.create_object("hidden");
  hidden.set_local_position({-3, 0});
  hidden.add<CircleCollider>();
  hidden.set_active(false);
  world.step();

  struct Case {
    Vec2 point;
    const char* first;  // null: nothing there
  };
  for (const Case& c : {Case{{0, 1.3f}, "big"}, Case{{0.9f, 0.9f}, nullptr},
                        Case{{3.4f, 0}, "sensor"}, Case{{1.8f, 0}, "wedge"}, Case{{1.2f, 0}, "big"},
                        Case{{-3, 0}, nullptr}, Case{{6, 6}, nullptr}}) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    engine::Collider* hit = physics.overlap_point(c.point);
    if (!c.first) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->object().name(), c.first);
    }
  }
  const auto both = physics.overlap_point_all({1.2f, 0});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(&both[0]->object(), &big);
  EXPECT_EQ(&both[1]->object(), &wedge);
}

TEST_F(PhysicsTest, AColliderScaledToNothingHasNoOutlineUntilItGrowsBack) {
  Object& pop = world.create_object("pop");
  pop.add<BoxCollider>();
  pop.add<PolygonCollider>().set_points({{0, 0}, {1, 0}, {0, 1}});
  pop.add<CircleCollider>();
  pop.set_local_scale({0, 0});
  world.step();
  EXPECT_EQ(physics.overlap_point({0.1f, 0.1f}), nullptr);

  pop.set_local_scale({1, 0.001f});  // flat as a line; a circle keeps the larger factor
  world.step();
  const auto flat = physics.overlap_point_all({0.1f, 0});
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NE(dynamic_cast<CircleCollider*>(flat[0]), nullptr);

  pop.set_local_scale({1, 1});
  world.step();
  EXPECT_EQ(physics.overlap_point_all({0.1f, 0.1f}).size(), 3u);
}

TEST_F(PhysicsTest, ANonSimulatedBodyFollowsItsObjectAndFallsFromThereOnceSimulated) {
  Object& b = ball("ball", {0, 5});
  RigidBody& body = *b.get<RigidBody>();
  body.simulated = false;
  run(30);
  EXPECT_EQ(b.world_position(), (Vec2{0, 5})) << "gravity does not act on it";

  b.set_local_position({3, 2});
  b.set_local_rotation(30);
  world.step();
  EXPECT_NEAR(body.position().x, 3, 1e-5);
  EXPECT_NEAR(body.position().y, 2, 1e-5);
  EXPECT_NEAR(body.rotation(), 30, 1e-4);
  EXPECT_EQ(physics.overlap_point({3, 2}), nullptr) << "it takes no part in queries";

  body.set_simulated(true);
  run(30);
  EXPECT_NEAR(b.world_position().x, 3, 1e-4);
  EXPECT_LT(b.world_position().y, 1.0f);
}

// A copy is made at the origin and put in its place before the next phase, as a spawner does:
// whatever its kind, its body starts there at rest, meeting what is there and nothing at the
// origin it was made at.
TEST_F(PhysicsTest, ABodyMadeAtTheOriginAndPutInPlaceTheSameFrameStartsThere) {
  physics.set_gravity({0, 0});
  // Dynamic targets, so that every kind of body can touch them.
  auto target = [this](const char* name, Vec2 at) {
    Object& o = world.create_object(name);
    o.set_local_position(at);
    o.add<RigidBody>();
    o.add<CircleCollider>(0.5f).is_trigger = true;
    o.add<Hits>(journal, name);
  };
  target("home", {0, 0});
  target("lane", {4, 3});
  for (const BodyType type : {BodyType::Dynamic, BodyType::Kinematic, BodyType::Static}) {
    SCOPED_TRACE(static_cast<int>(type));
    journal.clear();
    Object& o = world.create_object("copy");
    auto& body = o.add<RigidBody>();
    body.type = type;
    o.add<PolygonCollider>(std::vector<std::vector<Vec2>>{
        {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0, 0.3f}}, {{-0.3f, 0.3f}, {0.3f, 0.3f}, {0, 0.6f}}});
    o.set_local_position({4, 3});
    o.set_local_rotation(30);
    world.step();
    EXPECT_EQ(journal, (Journal{"lane>copy"}));
    EXPECT_EQ(body.position(), (Vec2{4, 3}));
    EXPECT_NEAR(body.rotation(), 30, 1e-4);
    EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
    world.destroy(o);
    world.step();
  }
}

// A head at radius 2 on a rotor turning half a turn a second meets a box falling onto the top
// of its circle. However the head is built, the contact begins and the head stays on the rotor.
TEST_F(PhysicsTest, AHeadCarriedByARotorMeetsAFallingBox) {
  enum class Build { KinematicHead, KinematicRotor, ColliderOnly };
  for (Build build : {Build::KinematicHead, Build::KinematicRotor, Build::ColliderOnly}) {
    SCOPED_TRACE(static_cast<int>(build));
    Physics local;
    World w;
    w.add_system(local);
    w.services().provide(local);
    Journal seen;

    Object& rotor = w.create_object("rotor");
    rotor.add<Spin>(180.0f);
    if (build == Build::KinematicRotor)
      rotor.add<RigidBody>().type = BodyType::Kinematic;
    Object& head = w.create_object("head", &rotor);
    head.set_local_position({2, 0});
    if (build == Build::KinematicHead)
      head.add<RigidBody>().type = BodyType::Kinematic;
    head.add<BoxCollider>(Vec2{0.6f, 0.6f});
    head.add<Hits>(seen, "head");

    Object& hazard = w.create_object("hazard");
    hazard.set_local_position({0, 3.6f});
    hazard.add<RigidBody>();
    hazard.add<BoxCollider>(Vec2{0.4f, 0.4f});
    hazard.add<Hits>(seen, "hazard");

    for (int i = 0; i < 60 && seen.empty(); ++i) w.step();

    EXPECT_EQ(seen, (Journal{"head>hazard", "hazard>head"}));
    EXPECT_EQ(head.local_position(), (Vec2{2, 0})) << "physics never moves a carried head";
    EXPECT_GT(head.world_position().y, 1.5f) << "the meeting is near the top of the circle";
  }
}

// At two turns a second the head jumps 12 degrees a frame and is at 84 and then 96 degrees,
// never over the small hazard resting at the top: only a sweep between the poses finds it.
TEST_F(PhysicsTest, AFastHeadDoesNotSkipASmallHazardBetweenTwoFrames) {
  Object& rotor = world.create_object("rotor");
  rotor.add<Spin>(720.0f);
  Object& head = world.create_object("head", &rotor);
  head.set_local_position({2, 0});
  head.add<RigidBody>().type = BodyType::Kinematic;
  head.add<BoxCollider>(Vec2{0.2f, 0.2f});
  head.add<Hits>(journal, "head");
  Object& hazard = world.create_object("hazard");
  hazard.set_local_position({0, 2});
  hazard.add<RigidBody>().gravity_scale = 0;
  hazard.add<BoxCollider>(Vec2{0.1f, 0.1f});

  run(12);

  EXPECT_EQ(journal, Journal{"head>hazard"});
}

TEST_F(PhysicsTest, ACollidersOnAChildMakeUpItsAncestorsBody) {
  Object& cart = world.create_object("cart");
  cart.set_local_position({0, 3});
  cart.add<RigidBody>().fixed_rotation = true;
  Object& wheel = world.create_object("wheel", &cart);
  wheel.set_local_position({0, -0.5f});
  wheel.add<CircleCollider>(0.25f);
  wheel.add<Hits>(journal, "wheel");
  ground();

  run(120);

  EXPECT_EQ(journal, Journal{"wheel>ground"});
  EXPECT_NEAR(cart.world_position().y, 1.25f, 0.02f) << "the wheel carries the cart";
  EXPECT_EQ(wheel.local_position(), (Vec2{0, -0.5f}));
}

// Physics works a collider's pieces out again only when something they are made of changed, so
// each change here must reach the outline at the next phase, and undoing it must too.
TEST(PhysicsOutline, FollowsEveryChangeOfWhatItIsMadeOf) {
  // A unit box on "piece", a child of a static body "body" under "holder", all at the origin
  // unless the case says otherwise; "other" is a second static body at (2, 0).
  struct Scene {
    Object& holder;
    Object& body;
    Object& piece;
    Object& other;
    BoxCollider& box;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> before;  // the set-up's own start, if any
    std::function<void(Scene&)> change;
    std::function<void(Scene&)> undo;
  };
  const Vec2 probe{2, 0};
  const std::vector<Case> cases = {
      {"the box grows",
       {},
       [](Scene& s) {
         s.box.size = {5, 1};
       },
       [](Scene& s) {
         s.box.size = {1, 1};
       }},
      {"the offset moves",
       {},
       [](Scene& s) {
         s.box.offset = {2, 0};
       },
       [](Scene& s) {
         s.box.offset = {0, 0};
       }},
      {"the piece moves on its body",
       {},
       [](Scene& s) {
         s.piece.set_local_position({2, 0});
       },
       [](Scene& s) {
         s.piece.set_local_position({0, 0});
       }},
      {"the piece turns on its body",
       [](Scene& s) {
         s.box.offset = {0, 2};
       },
       [](Scene& s) { s.piece.set_local_rotation(-90); },
       [](Scene& s) { s.piece.set_local_rotation(0); }},
      {"the body's parent scales it",
       {},
       [](Scene& s) {
         s.holder.set_local_scale({5, 1});
       },
       [](Scene& s) {
         s.holder.set_local_scale({1, 1});
       }},
      {"the piece moves to another body",
       {},
       [](Scene& s) { s.piece.set_parent(&s.other); },
       [](Scene& s) { s.piece.set_parent(&s.body); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    World world;
    world.add_system(physics);
    world.services().provide(physics);
    Object& holder = world.create_object("holder");
    Object& body = world.create_object("body", &holder);
    body.add<RigidBody>().type = BodyType::Static;
    Object& piece = world.create_object("piece", &body);
    Object& other = world.create_object("other");
    other.set_local_position({2, 0});
    other.add<RigidBody>().type = BodyType::Static;
    Scene scene{holder, body, piece, other, piece.add<BoxCollider>()};
    if (c.before)
      c.before(scene);
    world.step();
    world.step();
    ASSERT_EQ(physics.overlap_point(probe), nullptr);

    c.change(scene);
    world.step();
    EXPECT_EQ(physics.overlap_point(probe), &scene.box);
    world.step();
    EXPECT_EQ(physics.overlap_point(probe), &scene.box) << "and stays so";

    c.undo(scene);
    world.step();
    EXPECT_EQ(physics.overlap_point(probe), nullptr);
  }
}

// A body that is not moved by itself follows its object whatever moved it, and a collider
// without a body of its own follows its object the same way.
TEST_F(PhysicsTest, BodiesAndCollidersFollowAGrandparentThatMoves) {
  Object& grandparent = world.create_object("grandparent");
  Object& parent = world.create_object("parent", &grandparent);
  Object& held = world.create_object("held", &parent);
  held.add<RigidBody>().type = BodyType::Kinematic;
  held.add<BoxCollider>();
  Object& loose = world.create_object("loose", &parent);
  loose.set_local_position({0, 3});
  loose.add<BoxCollider>();
  run(2);
  ASSERT_NE(physics.overlap_point({0, 0}), nullptr);

  grandparent.set_local_position({4, 0});
  world.step();
  EXPECT_EQ(physics.overlap_point({0, 0}), nullptr);
  EXPECT_NE(physics.overlap_point({4, 0}), nullptr);
  EXPECT_NE(physics.overlap_point({4, 3}), nullptr);

  grandparent.set_local_rotation(90);  // (0, 3) under the parent turns to (-3, 0)
  world.step();
  EXPECT_EQ(physics.overlap_point({4, 3}), nullptr);
  EXPECT_NE(physics.overlap_point({1, 0}), nullptr);
  EXPECT_NE(physics.overlap_point({4, 0}), nullptr);
  run(5);
  EXPECT_NE(physics.overlap_point({1, 0}), nullptr) << "nothing moves once nothing does";
  EXPECT_NE(physics.overlap_point({4, 0}), nullptr);
}

TEST_F(PhysicsTest, BodiesAndCollidersGoingAwayInAnyOrderLeaveTheRestWorking) {
  // The collider's object is made first, so the frame's end frees the body before it.
  Object& wheel = world.create_object("wheel");
  Object& cart = world.create_object("cart");
  cart.add<RigidBody>().gravity_scale = 0;
  wheel.set_parent(&cart);
  wheel.add<CircleCollider>();
  Object& other = world.create_object("other");
  other.set_local_position({5, 0});
  RigidBody& lone = other.add<RigidBody>();
  other.add<CircleCollider>();
  world.step();
  ASSERT_NE(physics.overlap_point({0, 0}), nullptr);

  world.destroy(cart);
  other.remove(lone);  // its collider falls back to a static body of its own
  run(2);

  EXPECT_EQ(physics.overlap_point({0, 0}), nullptr);
  ASSERT_NE(physics.overlap_point({5, 0}), nullptr);
  EXPECT_EQ(physics.overlap_point({5, 0})->attached_body(), nullptr);
}

TEST_F(PhysicsTest, VelocityGravityScaleAndFrozenAxesBehave) {
  Object& drifter = world.create_object("drifter");
  RigidBody& floaty = drifter.add<RigidBody>();
  drifter.add<CircleCollider>();
  floaty.gravity_scale = 0;
  Object& slider = world.create_object("slider");
  slider.set_local_position({0, 5});
  RigidBody& rail = slider.add<RigidBody>();
  slider.add<CircleCollider>();
  rail.freeze_y = true;
  world.step();
  floaty.set_velocity({1, 0});
  rail.set_velocity({2, 3});

  run(60);

  EXPECT_NEAR(floaty.velocity().x, 1, 1e-5);
  EXPECT_NEAR(floaty.velocity().y, 0, 1e-5);
  EXPECT_NEAR(drifter.world_position().x, 1, 0.02f);
  EXPECT_NEAR(rail.velocity().x, 2, 1e-4);
  EXPECT_EQ(rail.velocity().y, 0);
  EXPECT_EQ(slider.world_position().y, 5) << "neither gravity nor the push moved it down";
  EXPECT_NEAR(slider.world_position().x, 2, 0.05f);

  floaty.set_gravity_scale(1);
  run(60);
  EXPECT_NEAR(floaty.velocity().y, -9.81f, 0.1f);
}

TEST_F(PhysicsTest, AMassOverrideSetsHowMuchAnImpulseMovesTheBody) {
  physics.set_gravity({0, 0});
  Object& light = world.create_object("light");
  RigidBody& a = light.add<RigidBody>();
  light.add<BoxCollider>();  // 1 x 1 at density 1
  Object& heavy = world.create_object("heavy");
  heavy.set_local_position({5, 0});
  RigidBody& b = heavy.add<RigidBody>();
  b.mass = 4;
  heavy.add<BoxCollider>();
  world.step();

  a.add_impulse({4, 0});
  b.add_impulse({4, 0});

  EXPECT_NEAR(a.velocity().x, 4, 1e-4);
  EXPECT_NEAR(b.velocity().x, 1, 1e-4);
}

// A hazard that pulses is rebuilt at each size, its pieces going and coming with the mass worked
// out once at the end: it must weigh, balance and turn exactly as one built at its last size.
// Lopsided pieces put the centre of mass off the origin, so an impulse off-centre shows the
// mass, the centre and the rotational inertia all at once.
TEST_F(PhysicsTest, ABodyRebuiltThroughSeveralSizesMovesExactlyAsOneBuiltAtItsLastSize) {
  physics.set_gravity({0, 0});
  const std::vector<std::vector<Vec2>> lopsided = {
      {{0, 0}, {2, 0}, {2, 1}}, {{0, 0}, {1, 0}, {0, 3}}, {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}}};
  struct Case {
    const char* what;
    float mass;
    std::vector<float> sizes;  // the rebuilt one's scales, a frame each; the last is both's
  };
  const std::vector<Case> cases = {
      {"by density, growing", 0, {0.2f, 0.3f}},
      {"by density, pulsing back and forth", 0, {0.2f, 0.15f, 0.2f, 0.15f, 0.3f}},
      {"with a mass of its own, pulsing", 1, {0.2f, 0.15f, 0.2f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&](const char* name, float size) -> RigidBody& {
      Object& o = world.create_object(name);
      o.set_local_position({1, 2});
      o.set_local_scale({size, size});
      auto& body = o.add<RigidBody>();
      body.mass = c.mass;
      // Triggers, so the two copies in one place do not push each other.
      o.add<PolygonCollider>(lopsided).is_trigger = true;
      return body;
    };
    RigidBody& rebuilt = make("rebuilt", c.sizes.front());
    world.step();
    for (std::size_t i = 1; i + 1 < c.sizes.size(); ++i) {
      rebuilt.object().set_local_scale({c.sizes[i], c.sizes[i]});
      world.step();
    }
    const float last = c.sizes.back();
    rebuilt.object().set_local_scale({last, last});
    RigidBody& fresh = make("fresh", last);
    world.step();

    for (RigidBody* body : {&rebuilt, &fresh}) body->add_impulse({0.3f, -0.7f}, Vec2{1.4f, 2.5f});
    EXPECT_EQ(rebuilt.velocity(), fresh.velocity());
    EXPECT_EQ(rebuilt.angular_velocity(), fresh.angular_velocity());
    EXPECT_NE(fresh.angular_velocity(), 0);
    world.step();
    EXPECT_EQ(rebuilt.position(), fresh.position());
    EXPECT_EQ(rebuilt.rotation(), fresh.rotation());
    world.destroy(rebuilt.object());
    world.destroy(fresh.object());
    world.step();
  }
}

// A collider whose pieces change from one phase to the next, whichever way physics takes (the
// fixtures reshaped in place when the new pieces match them one to one, rebuilt otherwise): a
// piece that goes on touching never begins again, one that grows into something begins with it
// (Box2D's broad phase knows the grown piece at once) and ends when it shrinks back, and queries
// find the outline as it is now.
TEST_F(PhysicsTest, AColliderChangingItsPiecesKeepsItsTouchesAndFindsNewOnes) {
  physics.set_gravity({0, 0});
  using Pieces = std::vector<std::vector<Vec2>>;
  auto square = [](float half, Vec2 at = {}) {
    return std::vector<Vec2>{at + Vec2{-half, -half}, at + Vec2{half, -half}, at + Vec2{half, half},
                             at + Vec2{-half, half}};
  };
  enum class Holder { Own, Dynamic, Kinematic, Turning, Child };
  using Make = std::function<engine::Collider&(Object&)>;
  // Small, the collider reaches x = 0.5 on the right; big, x = 1.
  using Resize = std::function<void(engine::Collider&, bool big)>;
  const Make box = [](Object& o) -> engine::Collider& { return o.add<BoxCollider>(); };
  const Make disc = [](Object& o) -> engine::Collider& { return o.add<CircleCollider>(0.5f); };
  const Resize scale = [](engine::Collider& c, bool big) {
    c.object().set_local_scale(big ? Vec2{2, 2} : Vec2{1, 1});
  };
  auto polygons = [](Pieces small, Pieces big) -> std::pair<Make, Resize> {
    return {[small](Object& o) -> engine::Collider& { return o.add<PolygonCollider>(small); },
            [small, big](engine::Collider& c, bool to_big) {
              static_cast<PolygonCollider&>(c).polygons = to_big ? big : small;
            }};
  };
  const auto added = polygons({square(0.5f)},
                              {square(0.5f), {{0.4f, -0.2f}, {1, -0.2f}, {1, 0.2f}, {0.4f, 0.2f}}});
  const auto cornered = polygons({{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}}, {square(1)});
  // The second piece, far above, is a speck Box2D cannot use while the collider is big.
  const Vec2 speck{0, 1.4f};
  const auto specked =
      polygons({square(0.5f), square(0.1f, speck)}, {square(1), square(1e-5f, speck)});
  struct Case {
    const char* what;
    Holder holder;
    Make make;
    Resize resize;
    bool trigger = false;
  };
  const std::vector<Case> cases = {
      {"a box on a dynamic body", Holder::Dynamic, box, scale},
      {"a box that is a trigger", Holder::Dynamic, box, scale, true},
      {"a disc", Holder::Dynamic, disc, scale},
      {"a box without a body of its own", Holder::Own, box, scale},
      {"a box on a kinematic body on the move", Holder::Kinematic, box, scale},
      {"a box on a child of a body that stays put", Holder::Child, box, scale},
      {"a box on a turning body", Holder::Turning, box, scale},
      {"a piece added and taken away", Holder::Dynamic, added.first, added.second},
      {"a triangle becoming a square", Holder::Dynamic, cornered.first, cornered.second},
      {"a piece shrinking to a speck", Holder::Dynamic, specked.first, specked.second},
  };
  auto partner = [this](const char* name, Vec2 at, float radius) -> Object& {
    Object& o = world.create_object(name);
    o.set_local_position(at);
    o.add<RigidBody>();
    o.add<CircleCollider>(radius).is_trigger = true;
    o.add<Hits>(journal, name);
    return o;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    Object& near = partner("near", {0, 0}, 0.2f);
    Object& far = partner("far", {1.15f, 0}, 0.25f);
    Object& holder = world.create_object(c.holder == Holder::Child ? "holder" : "pulser");
    Object& pulser = c.holder == Holder::Child ? world.create_object("pulser", &holder) : holder;
    if (c.holder != Holder::Own) {
      auto& body = holder.add<RigidBody>();
      body.type = c.holder == Holder::Kinematic ? BodyType::Kinematic : BodyType::Dynamic;
      if (c.holder == Holder::Turning)
        body.set_angular_velocity(90);
    }
    engine::Collider& collider = c.make(pulser);
    collider.is_trigger = c.trigger;
    auto step = [&] {
      if (c.holder == Holder::Kinematic)
        holder.set_local_position(holder.local_position() + Vec2{0.01f, 0});
      world.step();
    };
    const Vec2 grown{0.8f, 0};  // inside the big outline only

    step();
    EXPECT_EQ(journal, (Journal{"near>pulser"}));
    EXPECT_EQ(physics.overlap_point(grown), nullptr);
    c.resize(collider, true);
    step();
    EXPECT_EQ(journal, (Journal{"near>pulser", "far>pulser"}));
    EXPECT_EQ(physics.overlap_point(grown), &collider);
    EXPECT_EQ(physics.overlap_point(speck), nullptr);
    c.resize(collider, false);
    step();
    EXPECT_EQ(physics.overlap_point(grown), nullptr);
    c.resize(collider, true);
    step();
    EXPECT_EQ(journal, (Journal{"near>pulser", "far>pulser", "far>pulser"}));
    for (Object* o : {&near, &far, &holder}) world.destroy(*o);
    world.step();
  }
}

// Built outlines are kept and shared by their points: a size seen before is found again, a copy
// elsewhere uses the same outline in its own place, and past the outlines kept every new one is
// still built right.
TEST_F(PhysicsTest, OutlinesAreFoundAtTheSizeAndPlaceTheyHaveNowWhetherBuiltBeforeOrNot) {
  Object& pulse = world.create_object("pulse");
  pulse.add<PolygonCollider>().set_points({{0, 0}, {1, 0}, {0, 1}});
  // Inside the triangle at scale 2 only.
  const Vec2 far_in{0.9f, 0.9f};
  for (const float size : {1.0f, 2.0f, 1.0f, 2.0f, 1.0f}) {
    pulse.set_local_scale({size, size});
    world.step();
    EXPECT_EQ(physics.overlap_point(far_in) != nullptr, size == 2) << size;
    EXPECT_NE(physics.overlap_point({0.2f, 0.2f}), nullptr) << size;
  }

  Object& copy = world.create_object("copy");
  copy.set_local_position({5, 0});
  auto& copied = copy.add<PolygonCollider>();
  copied.set_points({{0, 0}, {1, 0}, {0, 1}});
  world.step();
  EXPECT_EQ(physics.overlap_point({5.2f, 0.2f}), &copied);
  EXPECT_EQ(physics.overlap_point({4.8f, 0.2f}), nullptr);

  // Many more distinct outlines than are kept: thin slivers side by side, each its own width.
  std::vector<PolygonCollider*> slivers;
  for (int i = 0; i < 700; ++i) {
    Object& o = world.create_object("sliver");
    o.set_local_position({0, 10.0f + static_cast<float>(i)});
    const float w = 0.5f + 0.001f * static_cast<float>(i);
    auto& sliver = o.add<PolygonCollider>();
    sliver.set_points({{0, 0}, {w, 0}, {w, 0.5f}, {0, 0.5f}});
    slivers.push_back(&sliver);
  }
  world.step();
  for (int i = 0; i < 700; i += 7) {
    const float y = 10.25f + static_cast<float>(i);
    const float w = 0.5f + 0.001f * static_cast<float>(i);
    EXPECT_EQ(physics.overlap_point({w - 0.0002f, y}), slivers[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(physics.overlap_point({w + 0.0008f, y}), nullptr) << i;
  }
}

// Outlines can be made ahead from a copy in a world without physics (as a scene does while it
// loads): a copy later shaped the same here, through the same transforms, finds every one of them
// made, and they stay kept while the outlines frames build come and go.
TEST_F(PhysicsTest, OutlinesPreparedAheadAreFoundByCopiesShapedTheSameAndOutlastTheRest) {
  // Two pieces Box2D can use and a speck it cannot, on a turned part with an offset, under a
  // scaled body in a scaled container: every step from the pieces to the body's frame.
  const std::vector<std::vector<Vec2>> pieces = {{{0, 0}, {1, 0}, {0, 1}},
                                                 {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}},
                                                 {{0, 0}, {1e-4f, 0}, {0, 1e-4f}}};
  auto make = [&pieces](World& w, float size) -> PolygonCollider& {
    Object& container = w.create_object("container");
    container.set_local_scale({1.5f, 1.5f});
    Object& body = w.create_object("body", &container);
    body.set_local_position({0.7f, 3.1f});
    body.set_local_rotation(25);
    body.set_local_scale({size, size});
    body.add<RigidBody>();
    Object& part = w.create_object("part", &body);
    part.set_local_position({0.3f, -0.2f});
    part.set_local_rotation(17);
    auto& collider = part.add<PolygonCollider>(pieces);
    collider.offset = {0.1f, 0.05f};
    return collider;
  };
  World measuring;
  for (const float size : {0.2f, 0.3f})
    EXPECT_EQ(physics.prepare_outlines(make(measuring, size)), 2);
  EXPECT_EQ(physics.prepare_outlines(make(measuring, 0.2f)), 0);

  PolygonCollider& copy = make(world, 0.3f);
  EXPECT_EQ(physics.prepare_outlines(copy), 0);
  world.step();
  EXPECT_NE(copy.attached_body(), nullptr);

  // Far more distinct outlines built in frames than the cache keeps.
  for (int i = 0; i < 700; ++i) {
    Object& o = world.create_object("sliver");
    o.set_local_position({0, 10.0f + static_cast<float>(i)});
    const float w = 0.5f + 0.001f * static_cast<float>(i);
    o.add<PolygonCollider>().set_points({{0, 0}, {w, 0}, {w, 0.5f}, {0, 0.5f}});
  }
  world.step();
  World later;
  EXPECT_EQ(physics.prepare_outlines(make(later, 0.2f)), 0);
  EXPECT_EQ(physics.prepare_outlines(make(later, 0.3f)), 0);
  // A size never prepared is built, so the zeros above were found, not skipped.
  EXPECT_EQ(physics.prepare_outlines(make(later, 0.25f)), 2);
}

TEST_F(PhysicsTest, AKinematicBodyMovesByItsOwnVelocityAndWritesItBack) {
  Object& platform = world.create_object("platform");
  RigidBody& body = platform.add<RigidBody>();
  body.type = BodyType::Kinematic;
  platform.add<BoxCollider>();
  world.step();
  body.set_velocity({2, 0});

  run(60);
  EXPECT_NEAR(platform.world_position().x, 2, 0.05f);

  platform.set_local_position({-4, 1});  // someone else moves it: it follows, then carries on
  run(30);
  EXPECT_NEAR(platform.world_position().x, -3, 0.05f);
  EXPECT_NEAR(platform.world_position().y, 1, 1e-4);
}

// Bodies on the move are pinned where they are, by the setter or by the field: a box tumbling
// through the air, and a heavy platform sliding along with a ball riding on it. The platform
// stays solid: the rider's contact carries on (no new beginning) and it keeps resting on top.
TEST_F(PhysicsTest, ABodyMadeStaticOnTheMoveStopsWhereItIsAndStaysInItsContacts) {
  for (const bool by_setter : {true, false}) {
    SCOPED_TRACE(by_setter ? "set_type" : "the type field");
    Physics local;
    World w;
    w.add_system(local);
    w.services().provide(local);
    Journal seen;
    Object& flyer = w.create_object("flyer");
    flyer.set_local_position({-5, 3});
    RigidBody& tumbling = flyer.add<RigidBody>();
    flyer.add<BoxCollider>(Vec2{0.5f, 0.5f});
    Object& platform = w.create_object("platform");
    RigidBody& sliding = platform.add<RigidBody>();
    sliding.gravity_scale = 0;
    sliding.mass = 1000;  // the rider's weight hardly moves it
    platform.add<BoxCollider>(Vec2{6, 0.5f}).friction = 1;
    Object& rider = w.create_object("rider");
    rider.set_local_position({0, 0.55f});
    rider.add<RigidBody>().fixed_rotation = true;  // it slides to a stop instead of rolling on
    rider.add<CircleCollider>(0.25f).friction = 1;
    rider.add<Hits>(seen, "rider");
    for (int i = 0; i < 30; ++i) w.step();  // the rider settles
    ASSERT_EQ(seen, Journal{"rider>platform"});
    tumbling.set_velocity({3, 4});
    tumbling.set_angular_velocity(200);
    sliding.set_velocity({3, 0});
    for (int i = 0; i < 30; ++i) w.step();

    const Vec2 flyer_at = flyer.world_position();
    const float flyer_turn = flyer.world_rotation();
    const Vec2 platform_at = platform.world_position();
    if (by_setter) {
      tumbling.set_type(BodyType::Static);
      sliding.set_type(BodyType::Static);
      EXPECT_EQ(tumbling.velocity(), (Vec2{0, 0})) << "at once";
    } else {
      tumbling.type = BodyType::Static;
      sliding.type = BodyType::Static;
    }
    for (int i = 0; i < 60; ++i) w.step();

    for (const RigidBody* body : {&tumbling, &sliding}) {
      EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
      EXPECT_EQ(body->angular_velocity(), 0);
    }
    EXPECT_EQ(flyer.world_position(), flyer_at);
    EXPECT_EQ(flyer.world_rotation(), flyer_turn);
    EXPECT_EQ(platform.world_position(), platform_at);
    EXPECT_EQ(seen, Journal{"rider>platform"}) << "the contact carried on";
    EXPECT_NEAR(rider.world_position().y, platform_at.y + 0.5f, 0.02f) << "still on top";
    EXPECT_NEAR(rider.get<RigidBody>()->velocity().length(), 0, 0.05f) << "at rest on it";

    tumbling.set_type(BodyType::Dynamic);  // and it falls from where it stood
    for (int i = 0; i < 30; ++i) w.step();
    EXPECT_NEAR(flyer.world_position().x, flyer_at.x, 1e-3f);
    EXPECT_LT(flyer.world_position().y, flyer_at.y - 1);
  }
}

TEST_F(PhysicsTest, ClearingAllConstraintsAtRunTimeFreesEveryAxis) {
  Object& box = world.create_object("box");
  box.set_local_position({0, 5});
  RigidBody& body = box.add<RigidBody>();
  box.add<BoxCollider>(Vec2{1, 1});
  body.freeze_x = body.freeze_y = body.fixed_rotation = true;
  world.step();
  body.add_impulse({1, 1}, Vec2{0.5f, 5.5f});  // off centre: it would slide, rise and spin
  run(30);
  EXPECT_EQ(box.world_position(), (Vec2{0, 5}));
  EXPECT_EQ(box.world_rotation(), 0);

  body.freeze_x = body.freeze_y = body.fixed_rotation = false;
  world.step();
  body.add_impulse({1, 1}, Vec2{0.5f, 5.5f});
  run(30);
  EXPECT_GT(box.world_position().x, 0.2f);
  EXPECT_LT(box.world_position().y, 5 - 0.5f) << "gravity acts again";
  EXPECT_NE(box.world_rotation(), 0);
  EXPECT_NE(body.angular_velocity(), 0);
}

// An object freed late leaves physics at its destruction, its bodies and fixtures going where
// and in the order they would if it were freed then: a pile of balls with some taken out of it
// and new ones dropped in moves on bit for bit as it does when everything is freed at once.
TEST(PhysicsFreedLate, ObjectsLeavePhysicsAsTheyGoAndTheRestMovesAsIfTheyWereFreedAtOnce) {
  struct Pile {
    Physics physics;
    World world;
    Journal journal;
  };
  auto play = [](Pile& pile, bool late) {
    World& world = pile.world;
    world.add_system(pile.physics);
    world.services().provide(pile.physics);
    Object& ground = world.create_object("ground");
    ground.add<BoxCollider>(Vec2{10, 1});
    auto drop = [&](const std::string& name, Vec2 at) -> Object& {
      Object& o = world.create_object(name);
      o.set_freed_late(late);
      o.set_local_position(at);
      o.add<RigidBody>();
      o.add<CircleCollider>(0.25f);
      o.add<Hits>(pile.journal, name);
      return o;
    };
    for (int i = 0; i < 30; ++i) {
      drop("ball" + std::to_string(i),
           {0.3f * static_cast<float>(i % 5) - 0.6f, 1.0f + 0.55f * static_cast<float>(i / 2)});
    }
    // A cart whose wheel, a child, makes up its body; and a post with no body, on a static one
    // of its own.
    Object& cart = world.create_object("cart");
    cart.set_freed_late(late);
    cart.set_local_position({0.1f, 7});
    cart.add<RigidBody>();
    Object& wheel = world.create_object("wheel", &cart);
    wheel.set_freed_late(late);
    wheel.add<CircleCollider>(0.3f);
    Object& post = world.create_object("post");
    post.set_freed_late(late);
    post.set_local_position({1.5f, 1});
    post.add<BoxCollider>(Vec2{0.2f, 1});
    for (int i = 0; i < 40; ++i) world.step();

    // Taken out together, one of them freed at once in both runs.
    std::vector<Object*> doomed = {&cart, &post};
    for (const char* name : {"ball2", "ball5", "ball11", "ball12", "ball20", "ball7"})
      doomed.push_back(world.find(name));
    doomed.back()->set_freed_late(false);
    RigidBody* falling = doomed[2]->get<RigidBody>();
    ASSERT_NE(falling->velocity(), (Vec2{0, 0}));
    for (Object* o : doomed) world.destroy(*o);
    world.step();
    if (late) {
      // Not freed yet, and out of physics already: no body, so no velocity.
      EXPECT_EQ(falling->velocity(), (Vec2{0, 0}));
    }
    for (int i = 0; i < 10; ++i) {
      drop("new" + std::to_string(i),
           {0.25f * static_cast<float>(i % 5) - 0.5f, 9.0f + 0.6f * static_cast<float>(i / 5)});
    }
    for (int i = 0; i < 200; ++i) world.step();
  };
  Pile at_once;
  Pile late;
  play(at_once, false);
  play(late, true);

  ASSERT_FALSE(late.journal.empty());
  EXPECT_EQ(late.journal, at_once.journal);
  ASSERT_EQ(late.world.objects().size(), at_once.world.objects().size());
  for (std::size_t i = 0; i < late.world.objects().size(); ++i) {
    const Object& a = *at_once.world.objects()[i];
    const Object& b = *late.world.objects()[i];
    SCOPED_TRACE(b.name());
    EXPECT_EQ(b.name(), a.name());
    EXPECT_EQ(b.world_position(), a.world_position());
    EXPECT_EQ(b.world_rotation(), a.world_rotation());
  }
}

TEST(PhysicsAbsent, BodiesAndCollidersWithoutPhysicsDoNothing) {
  World world;
  Object& o = world.create_object("o");
  o.set_local_position({1, 2});
  RigidBody& body = o.add<RigidBody>();
  o.add<BoxCollider>();
  body.set_velocity({5, 5});
  body.add_impulse({1, 1});
  for (int i = 0; i < 10; ++i) world.step();

  EXPECT_EQ(o.world_position(), (Vec2{1, 2}));
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
}

TEST(PhysicsAbsent, APhysicsDestroyedBeforeTheWorldLeavesItsBehavioursInert) {
  auto physics = std::make_unique<Physics>();
  World world;
  world.add_system(*physics);
  world.services().provide(*physics);
  Object& o = world.create_object("o");
  o.add<RigidBody>();
  o.add<CircleCollider>();
  world.step();

  world.remove_system(*physics);
  physics.reset();
  world.destroy(o);
  world.step();  // the behaviours' destructors run here and must not reach the physics
}

}  // namespace
