/*
 * Checks how a sprite is cut into convex pieces that wait as inactive children and later break
 * loose as moving bodies. The fixture builds a turned, scaled sprite object with a breaker; tests
 * then call prepare() or explode() and step the world. Geometry helpers judge the cut by signed
 * area and corner direction, so coverage, overlap and shape are tested without fixing where the
 * cuts fall. Destruction takes effect when a step ends, so tests step before checking that
 * something is gone and collect piece handles before the breaker goes with its object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/ExplosionForce.h"
#include "engine/Physics.h"
#include "engine/PolygonCollider.h"
#include "engine/RigidBody.h"
#include "engine/SpriteFragments.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Color kTint{200, 100, 50, 255};
constexpr int kFragmentLayer = 10;

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a.
// With o (0,0), a (1,0) and b (0,1) it gives 1; swapping a and b gives -1.
float cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum over the edges, with the modulo joining the last corner to the first. The result is
// signed: a unit square listed counter-clockwise gives 1, clockwise -1, and an empty list 0.
float area(const std::vector<Vec2>& p) {
  float twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5f * twice;
}

// Counter-clockwise and convex: every corner turns left.
bool convex(const std::vector<Vec2>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Zero counts as failure too, so repeated corners and three corners in a line are rejected.
    // One or two points also fail, but an empty list passes, so callers check the corner count as
    // well.
    if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0)
      return false;
  }
  return true;
}

// A pumpkin head like the game's: a 0.8 × 0.8 sprite, turned and grown, ready to break.
class SpriteFragmentsTest : public ::testing::Test {
 protected:
  SpriteFragmentsTest() {
    world.add_system(physics);
    world.services().provide(physics);
    head = &world.create_object("Head");
    head->set_local_position({1, 2});
    head->set_local_rotation(30);
    head->set_local_scale({1.5f, 1.5f});
    sprite = &head->add<SpriteRenderer>();
    sprite->sprite = "sprites/head.svg";
    sprite->size = {0.8f, 0.8f};
    // Layer, order and tint get distinctive values so that the tests can tell copied settings from
    // untouched ones.
    sprite->sorting_layer = 3;
    sprite->order = 7;
    sprite->tint = kTint;
    breaker = &head->add<SpriteFragments>();
    breaker->density = 2;
    breaker->fragment_layer = kFragmentLayer;
    head_handle = ObjectHandle(*head);
  }

  // The pieces of the last cut that still exist. The handles are kept here, since the breaker
  // goes with the head at the end of the frame it explodes in.
  std::vector<Object*> pieces() {
    // Once the head is destroyed, breaker dangles and must not be touched; the last stored handles
    // are used instead. A test therefore has to call this at least once between the explosion and
    // the next step, or the list stays empty.
    if (head_handle)
      kept = breaker->fragments();
    std::vector<Object*> out;
    for (const ObjectHandle& h : kept) {
      if (Object* o = h.get())
        out.push_back(o);
    }
    return out;
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.step();
  }

  Physics physics;
  World world;
  Object* head = nullptr;
  SpriteRenderer* sprite = nullptr;
  SpriteFragments* breaker = nullptr;
  // Turns false when the head is destroyed, which the raw pointers above cannot show.
  ObjectHandle head_handle;
  std::vector<ObjectHandle> kept;
};

TEST_F(SpriteFragmentsTest, PreparingCutsTheSpriteIntoInactiveConvexPiecesThatCoverIt) {
  World reference;
  // The round cut covers the twelve-cornered outline inside the sprite's circle; the square one
  // the whole rectangle.
  const float twelve_gon = 0.5f * 12 * std::sin(2 * kPi / 12) * 0.4f * 0.4f;
  // The twelve-cornered outline has radius 0.4, so its area is 0.5 * 12 * sin(30°) * 0.16 = 0.48;
  // the square's is 0.64. Both are in the head's own units, before its scale of 1.5.
  for (const auto& [round, outline] : {std::pair{true, twelve_gon}, {false, 0.8f * 0.8f}}) {
    SCOPED_TRACE(round ? "round" : "square");
    breaker->round = round;
    breaker->prepare();
    world.step();  // the pieces of the cut before go

    const auto cut = pieces();
    // Eight cut points near the rim and five inside; points that fall too close together count
    // once.
    EXPECT_GE(cut.size(), 11u);
    EXPECT_LE(cut.size(), 13u);
    // A leftover child from the previous cut would make these counts differ.
    EXPECT_EQ(cut.size(), head->children().size());
    float covered = 0;
    for (Object* piece : cut) {
      SCOPED_TRACE(piece->name());
      EXPECT_EQ(piece->parent(), head);
      EXPECT_FALSE(piece->active_self());
      EXPECT_EQ(piece->layer(), kFragmentLayer);
      EXPECT_EQ(piece->local_scale(), (Vec2{1, 1}));
      const auto* body = piece->get<RigidBody>();
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->type, BodyType::Dynamic);
      const auto* look = piece->get<SpriteRenderer>();
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->sprite, sprite->sprite);
      EXPECT_EQ(look->size, sprite->size);
      EXPECT_EQ(look->sorting_layer, 3);
      EXPECT_EQ(look->order, 7);
      EXPECT_EQ(look->tint, kTint);
      ASSERT_GE(look->polygon.size(), 3u);
      EXPECT_TRUE(convex(look->polygon));
      covered += area(look->polygon);
      // The picture's centre sits where the sprite's did.
      const Vec2 at = piece->local_position();
      // The offset cancels the piece's own position: a piece at (0.1, 0.2) needs (-0.1, -0.2), so
      // each piece shows its own part of one undivided picture.
      EXPECT_NEAR(look->pivot_offset.x + at.x, 0, 1e-5f);
      EXPECT_NEAR(look->pivot_offset.y + at.y, 0, 1e-5f);
      for (const Vec2 p : look->polygon) {
        const Vec2 q = at + p;  // in the head's units
        // Distance from the centre for the round cut, the larger coordinate for the square one.
        // The corner (0.4, 0.4) has reach 0.4 in the square but about 0.57 in the circle, where it
        // would fail.
        const float reach = round ? std::hypot(q.x, q.y) : std::max(std::abs(q.x), std::abs(q.y));
        EXPECT_LE(reach, 0.4f + 1e-4f) << "inside the sprite's outline";
      }
      // The collider is the drawn piece, in pieces the physics can take.
      const auto* collider = piece->get<PolygonCollider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_EQ(collider->density, 2);
      float collider_area = 0;
      // A drawn piece with more than eight corners has to be spread over several polygons, so it
      // is the sum of their areas that must match the drawn one.
      for (const auto& polygon : collider->polygons) {
        EXPECT_GE(polygon.size(), 3u);
        EXPECT_LE(polygon.size(), 8u);
        EXPECT_TRUE(convex(polygon));
        collider_area += area(polygon);
      }
      EXPECT_NEAR(collider_area, area(look->polygon), 1e-5f);
    }
    // No overlaps: all the pieces lie inside the outline, so any overlap would show as a surplus.
    EXPECT_NEAR(covered, outline, 0.002f * outline) << "only corners too close to keep are lost";
  }
  // Both worlds start alike, so equal next numbers show that cutting and stepping drew nothing
  // from the world's own random source.
  EXPECT_EQ(world.random().next_u64(), reference.random().next_u64()) << "cosmetic source only";
}

TEST_F(SpriteFragmentsTest, PiecesWaitUnseenAndUnmovedUntilTheBlast) {
  breaker->prepare();
  std::vector<Vec2> where;
  for (Object* piece : pieces()) where.push_back(piece->local_position());
  run(30);
  const auto cut = pieces();
  ASSERT_EQ(cut.size(), where.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    EXPECT_FALSE(cut[i]->active());
    EXPECT_EQ(cut[i]->local_position(), where[i]) << "gravity did not take them";
  }
  // The head has no collider of its own here, so a hit at its centre could only come from a
  // waiting piece.
  EXPECT_EQ(physics.overlap_point(head->world_position()), nullptr) << "nothing solid yet";
}

TEST_F(SpriteFragmentsTest, ExplodingSetsThePiecesLooseWhereTheyAreMovingAsTheObjectDid) {
  physics.set_gravity({0, 0});
  // Neighbouring pieces share edges; contacts between them would push them apart and spoil the
  // velocities compared below.
  physics.set_layers_collide(kFragmentLayer, kFragmentLayer, false);
  auto& body = head->add<RigidBody>();
  body.gravity_scale = 0;
  world.step();
  body.set_velocity({2, 0});
  body.set_angular_velocity(90);
  world.step();
  breaker->prepare();

  struct Pose {
    Vec2 position;
    float rotation;
  };
  // Poses are taken in world space while the pieces are still children, since breaking loose
  // removes the parent whose transform they depend on.
  std::vector<Pose> before;
  for (Object* piece : pieces())
    before.push_back({piece->world_position(), piece->world_rotation()});
  const Vec2 centre = head->world_position();
  const Vec2 velocity = body.velocity();
  // Degrees to radians a second: 90 becomes about 1.571, the unit needed for the speed of a point
  // on a turning body.
  const float spin = body.angular_velocity() * kPi / 180;
  ASSERT_NEAR(velocity.x, 2, 1e-4f);

  // Changed between the cut and the explosion, so the pieces match only if explode() takes the
  // look over afresh.
  sprite->sprite = "sprites/other_head.svg";  // a new skin after the cut still shows
  sprite->order = 9;
  breaker->explode();
  const auto loose = pieces();
  ASSERT_EQ(loose.size(), before.size());
  for (std::size_t i = 0; i < loose.size(); ++i) {
    EXPECT_EQ(loose[i]->get<SpriteRenderer>()->sprite, "sprites/other_head.svg");
    EXPECT_EQ(loose[i]->get<SpriteRenderer>()->order, 9);
    EXPECT_EQ(loose[i]->parent(), nullptr);
    EXPECT_TRUE(loose[i]->active());
    EXPECT_NEAR(loose[i]->world_position().x, before[i].position.x, 1e-5f);
    EXPECT_NEAR(loose[i]->world_position().y, before[i].position.y, 1e-5f);
    EXPECT_NEAR(loose[i]->world_rotation(), before[i].rotation, 1e-4f);
    // With the parent gone, the head's scale must now be carried by the piece itself or it would
    // shrink.
    EXPECT_EQ(loose[i]->world_scale(), (Vec2{1.5f, 1.5f}));
  }
  EXPECT_TRUE(head->pending_destroy());
  const ObjectHandle gone(*head);

  world.step();
  EXPECT_FALSE(gone) << "the broken object went at the frame's end";
  ASSERT_EQ(pieces().size(), before.size()) << "its pieces stay";
  for (std::size_t i = 0; i < loose.size(); ++i) {
    // A point on a turning body moves at the body's velocity plus spin times the offset turned a
    // quarter left. For r = (0, 0.3) and spin 1.571 that adds (-0.47, 0), giving about (1.53, 0).
    const Vec2 r = before[i].position - centre;
    const Vec2 expected = velocity + Vec2{-r.y, r.x} * spin;
    const Vec2 v = loose[i]->get<RigidBody>()->velocity();
    EXPECT_NEAR(v.x, expected.x, 0.02f);
    EXPECT_NEAR(v.y, expected.y, 0.02f);
    EXPECT_NEAR(loose[i]->get<RigidBody>()->angular_velocity(), 90, 0.5f);
  }
}

TEST_F(SpriteFragmentsTest, LoosePiecesAreSolidAndFallOntoTheGround) {
  Object& ground = world.create_object("ground");
  ground.set_local_position({0, -1});
  ground.add<BoxCollider>(Vec2{20, 1});
  breaker->explode();  // cuts first when never prepared
  // This call also stores the handles while the head still exists; without it the loop after the
  // run would have nothing to check.
  ASSERT_FALSE(pieces().empty());
  run(120);
  for (Object* piece : pieces()) {
    EXPECT_LT(piece->world_position().y, 1.5f) << "it fell";
    EXPECT_GT(piece->world_position().y, -0.5f) << "and lies on the ground, not through it";
  }
}

TEST_F(SpriteFragmentsTest, NoPieceOutlivesItsScene) {
  struct Case {
    const char* what;
    bool explode;
    float lifetime;
    int frames;   // stepped after the explosion (or the object's destruction)
    bool reload;  // then the scene is loaded again
  };
  const Case cases[] = {
      {"an object destroyed unbroken takes its pieces along", false, 0, 1, false},
      {"loose pieces go with the scene", true, 0, 120, true},
      {"loose pieces with a lifetime go when it is over", true, 0.5f, 31, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    Physics local;
    w.add_system(local);
    w.services().provide(local);
    SpriteFragments* fragments = nullptr;
    // The scene function runs on every load, so after a reload fragments points at the new head's
    // component.
    w.register_scene(0, [&fragments](World& into) {
      Object& o = into.create_object("Head");
      o.add<SpriteRenderer>().size = {0.8f, 0.8f};
      fragments = &o.add<SpriteFragments>();
    });
    w.load_scene(0);
    fragments->lifetime = c.lifetime;
    fragments->prepare();
    // Copied before anything is destroyed, because the component goes with its object.
    const auto handles = fragments->fragments();
    ASSERT_FALSE(handles.empty());
    if (c.explode) {
      fragments->explode();
    } else {
      w.destroy(fragments->object());
    }
    // At 60 steps a second a lifetime of 0.5 is used up after 30 steps; the 31st leaves one to
    // spare.
    for (int i = 0; i < c.frames; ++i) w.step();
    if (c.reload)
      w.load_scene(0);
    for (const auto& h : handles) EXPECT_FALSE(h);
    const std::size_t expected = c.reload ? 1 : 0;  // the reloaded scene's own head
    EXPECT_EQ(w.objects().size(), expected);
  }
}

TEST_F(SpriteFragmentsTest, CuttingAgainReplacesThePiecesAndOnlyTheFirstExplosionCounts) {
  breaker->extra_points = 2;
  breaker->prepare();
  const auto first = breaker->fragments();
  breaker->extra_points = 8;
  breaker->prepare();
  const auto second = breaker->fragments();
  // The replaced pieces are only gone once a step has ended.
  world.step();
  for (const auto& h : first) EXPECT_FALSE(h) << "the first cut's pieces went";
  EXPECT_EQ(head->children().size(), second.size());
  EXPECT_GT(second.size(), first.size());

  breaker->explode();
  // The head is awaiting destruction but still exists, so these calls reach a live breaker.
  // Neither may cut again or replace the loose pieces, which the handles in second confirm after
  // the step.
  breaker->explode();
  breaker->prepare();
  EXPECT_EQ(pieces().size(), second.size());
  world.step();
  for (const auto& h : second) EXPECT_TRUE(h) << "still the pieces of the second cut, loose";
}

// With the default settings a head's pieces, blown apart from its centre as it breaks, fly
// out at a few units a second: away from the centre, and on the whole upwards.
TEST_F(SpriteFragmentsTest, ABlastAtTheCentreThrowsThePiecesOutwardsAndUp) {
  head->set_local_scale({1, 1});
  Object& bomb = world.create_object("blast");
  auto& blast = bomb.add<ExplosionForce>();
  const Vec2 centre = head->world_position();
  breaker->density = 1;
  breaker->explode();
  // The blast must follow the break, since waiting pieces are inactive and not yet in the physics.
  blast.explode(centre);
  ASSERT_FALSE(pieces().empty());
  world.step();

  Vec2 sum;
  for (Object* piece : pieces()) {
    SCOPED_TRACE(piece->name());
    const Vec2 out = piece->world_position() - centre;
    const Vec2 v = piece->get<RigidBody>()->velocity();
    // A positive dot product means the piece moves away from the centre. The step's gravity, 9.81
    // / 60 or about 0.16, is added back first so that it does not count against pieces flying
    // slowly.
    EXPECT_GT(out.x * v.x + out.y * (v.y + 9.81f / 60), 0) << "away from the centre";
    EXPECT_GT(v.length(), 0.5f);
    EXPECT_LT(v.length(), 12.0f);
    sum += v;
  }
  // A purely radial push would roughly cancel out over all the pieces, so a positive sum shows
  // added lift.
  EXPECT_GT(sum.y, 0) << "lifted";
}

}  // namespace
}  // namespace engine
