/*
 * Checks the templates the spawner drops, and the fireball's, from names and tags through
 * colliders and motion to drawn size and behaviour in a running world. Checks of a template as
 * built use a bare World, while those about pulses, shots or contacts step a PlayWorld, which adds
 * physics and the BlockMain container. Kinds are picked by their place in the list, so reordering
 * the templates shifts the literal indices used here as well as the expected table. The last test
 * needs SDL video and compares the collider shapes with the rendered artwork pixel by pixel.
 */
#include "scenes/EnemyTemplates.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CircleCollider.h"
#include "engine/Collider.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/PolygonCollider.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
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
#include "scenes/SceneKit.h"
#include "state/PhysicsLayer.h"
#include "tests/scenes/ColliderGeometry.h"

namespace po {
namespace {

using engine::Object;
using engine::Vec2;

// Everything a template builds that can touch the head: the objects with colliders.
void collect_colliding(Object& o, std::vector<Object*>& out) {
  if (o.get<engine::Collider>())
    out.push_back(&o);
  // A hazard can be more than one object: the bow's arrow is a child with a body of its own.
  for (Object* c : o.children()) collect_colliding(*c, out);
}

// A world with physics and the hazard container, as the play scene has them.
struct PlayWorld {
  // Physics is added as a system, so that step() runs it, and provided as a service, so that code
  // in the world can ask for it.
  PlayWorld() {
    world.add_system(physics);
    world.services().provide(physics);
    physics.set_layers_collide(kFallingLayer, kFallingLayer, false);
    block_main = &world.create_object("BlockMain");
  }
  // Creates a copy the way the spawner does.
  Object& drop(const engine::Template& t, Vec2 at) {
    Object& o = world.instantiate(t);
    o.set_layer(kFallingLayer);
    // The position is set after the parent, so `at` is where the copy ends up whatever the
    // container's transform is.
    o.set_parent(block_main, /*keep_world=*/true);
    o.set_world_position(at);
    // Added to the copy here, not expected from the template. The bow's arrow brings its own,
    // because it leaves the bow.
    o.add<DestroObj>();
    o.get<engine::RigidBody>()->set_velocity({0, -1});
    return o;
  }
  void run_seconds(double seconds) {
    // Rounded, not cut off: a product such as 3.1 * 60 may land a hair under 186 and would lose a
    // frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) world.step();
  }

  // Declared before the world, so it is destroyed after it: the world holds a reference to it as
  // system and service.
  engine::Physics physics;
  engine::World world;
  Object* block_main = nullptr;
};

TEST(EnemyTemplates, ListTheThirteenKindsInTheSpawnersOrder) {
  struct Expected {
    const char* name;
    const char* tag;
  };
  const Expected expected[] = {
      {"Coin", "coin"},       {"Bomb", "bomb"},       {"Star", "star"},   {"Snowflake", "snow"},
      {"Tombstone", "block"}, {"Lantern", "block"},   {"Skull", "block"}, {"Broom", "block"},
      {"Cauldron", "block"},  {"Pitchfork", "block"}, {"Sword", "block"}, {"Bow", "block"},
      {"Staff", "block"},
  };
  const auto templates = scenes::enemy_templates();
  // Fatal, because the loop below indexes `expected` by template and would read past its end if
  // there were more templates.
  ASSERT_EQ(templates.size(), std::size(expected));
  ASSERT_EQ(static_cast<int>(templates.size()), scenes::kEnemyTemplateCount);
  engine::World world;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    Object& o = world.instantiate(templates[i]);
    EXPECT_EQ(o.name(), expected[i].name) << "index " << i;
    EXPECT_EQ(o.tag(), expected[i].tag) << o.name();
    EXPECT_EQ(o.parent(), nullptr) << o.name();
    EXPECT_EQ(o.world_position(), (Vec2{0, 0})) << o.name() << " starts at the origin";
    EXPECT_EQ(o.local_rotation(), 0) << o.name();
  }
}

TEST(EnemyTemplates, EverythingThatCanHitIsADynamicTriggerOnTheFallingLayer) {
  engine::World world;
  std::vector<engine::Template> all = scenes::enemy_templates();
  // The fireball is not in the spawner's list, so it is added by hand to meet the same rules.
  all.push_back(scenes::fireball_template());
  for (const auto& t : all) {
    Object& root = world.instantiate(t);
    ASSERT_NE(root.get<engine::RigidBody>(), nullptr) << root.name();
    std::vector<Object*> colliding;
    collect_colliding(root, colliding);
    // With nothing collected the loop below would pass without checking anything.
    ASSERT_FALSE(colliding.empty()) << root.name();
    for (Object* o : colliding) {
      const std::string what = root.name() + "/" + o->name();
      auto* body = o->get<engine::RigidBody>();
      ASSERT_NE(body, nullptr) << what << ": its colliders hang on its own body";
      EXPECT_EQ(body->type, engine::BodyType::Dynamic) << what;
      EXPECT_EQ(o->layer(), kFallingLayer) << what;
      EXPECT_EQ(o->tag(), root.tag()) << what << " counts as its hazard";
      // One collider per object: touching two at once would be two hits.
      ASSERT_EQ(o->get_all<engine::Collider>().size(), 1u) << what;
      EXPECT_TRUE(o->get<engine::Collider>()->is_trigger) << what;
      if (auto* polygon = o->get<engine::PolygonCollider>()) {
        for (const auto& piece : polygon->polygons) {
          ASSERT_GE(piece.size(), 3u) << what;
          ASSERT_LE(piece.size(), 8u) << what;
          // Convex as written, turning one way all round (the engine would take the hull).
          int turns = 0;
          // The sign of the cross product tells which way the corner a-b-c turns. A convex piece
          // of six corners sums to 6 or -6; one dent gives five turns one way and one the other, a
          // sum of 4, and fails. A corner on a straight line adds 0 and fails as well.
          for (std::size_t i = 0; i < piece.size(); ++i) {
            const Vec2 a = piece[i];
            const Vec2 b = piece[(i + 1) % piece.size()];
            const Vec2 c = piece[(i + 2) % piece.size()];
            const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            turns += cross > 0 ? 1 : cross < 0 ? -1 : 0;
          }
          EXPECT_EQ(std::abs(turns), static_cast<int>(piece.size())) << what << " has a dent";
        }
      }
      auto* sprite = o->get<engine::SpriteRenderer>();
      ASSERT_NE(sprite, nullptr) << what;
      EXPECT_EQ(sprite->sorting_layer, scenes::kPlay) << what;
      EXPECT_TRUE(std::filesystem::exists(std::string(PO_SOURCE_DIR) + "/assets/" + sprite->sprite))
          << sprite->sprite;
    }
  }
}

TEST(EnemyTemplates, EachHazardCarriesTheMotionOfItsWave) {
  engine::World world;
  const auto templates = scenes::enemy_templates();
  // Waves count from 1: wave 1 is the tombstone, at kFirstWaveTemplate itself, and wave 9 the
  // staff, eight places on.
  auto hazard = [&](int wave) -> Object& {
    return world.instantiate(
        templates[static_cast<std::size_t>(scenes::kFirstWaveTemplate + wave - 1)]);
  };
  Object& tombstone = hazard(1);
  EXPECT_EQ(tombstone.behaviours().size(), 3u) << "sprite, body and collider: it only falls";
  EXPECT_NE(hazard(2).get<LampRandom>(), nullptr);
  EXPECT_NE(hazard(3).get<MoveSkull>(), nullptr);
  EXPECT_NE(hazard(4).get<MetlaRotet>(), nullptr);
  EXPECT_NE(hazard(5).get<CotlsMove>(), nullptr);
  EXPECT_NE(hazard(6).get<ViliScr>(), nullptr);
  EXPECT_NE(hazard(7).get<swordScr>(), nullptr);
  Object& bow = hazard(8);
  ASSERT_FALSE(bow.children().empty());
  EXPECT_NE(bow.children()[0]->get<ArrowScr>(), nullptr) << "the arrow is the bow's first child";
  Object& staff = hazard(9);
  auto* staf_scr = staff.get<StafScr>();
  ASSERT_NE(staf_scr, nullptr);
  EXPECT_TRUE(static_cast<bool>(staf_scr->bols));
}

TEST(EnemyTemplates, EveryKindIsDrawnAtPlaySizeOnceItsPulseIsOver) {
  // Pulsing kinds fall in at their own scale and settle at 0.3 after at most 3 s; everything
  // else keeps its size. Hazards stay readable yet leave room between lanes 0.77 apart.
  PlayWorld play;
  const auto templates = scenes::enemy_templates();
  // Handles, because a copy removed during the run then reads as null, which the size loop asserts
  // on, where a plain pointer would dangle.
  std::vector<engine::ObjectHandle> made;
  for (const auto& t : templates) made.emplace_back(play.drop(t, {0, 6}));
  // This walks the children too, so the arrow on the bow loses its gravity along with the roots.
  for (const auto& o : play.world.objects()) {
    // A body left to itself keeps the 1 unit/s from drop(): in the 3.2 s of this test it sinks
    // from y = 6 to about 2.8.
    if (auto* body = o->get<engine::RigidBody>())
      body->gravity_scale = 0;  // keep them in view
  }
  // The physics shape grows with the picture: a point just inside the full-size lantern's cage.
  auto lantern_touches = [&](Vec2 p) {
    for (const engine::Collider* c : play.physics.overlap_point_all(p)) {
      // All the kinds are dropped at the same spot and overlap, so the hits are narrowed to index
      // 5, the lantern.
      if (&c->object() == made[5].get())
        return true;
    }
    return false;
  };
  play.run_seconds(0.1);
  // The point is an offset from where the lantern is now. It keeps sinking, so the second check
  // works the point out again.
  const Vec2 rim = made[5].get()->world_position() + Vec2{0.17f, -0.11f};
  EXPECT_FALSE(lantern_touches(rim)) << "still small";
  // Together with the first 0.1 s this makes 3.2 s, just past the longest pulse.
  play.run_seconds(3.1);
  EXPECT_TRUE(lantern_touches(made[5].get()->world_position() + Vec2{0.17f, -0.11f}));
  for (std::size_t i = 0; i < made.size(); ++i) {
    Object* o = made[i].get();
    ASSERT_NE(o, nullptr) << "index " << i;
    // The extent is measured along the axes, so a turned object would give a false length: a thin
    // one 1 long at 45 degrees measures about 0.71.
    o->set_local_rotation(0);
    const test::Extent e = test::world_extent(*o);
    const float longest = std::max(e.max_x - e.min_x, e.max_y - e.min_y);
    const bool pickup = static_cast<int>(i) < scenes::kFirstWaveTemplate;
    if (pickup) {
      EXPECT_GE(longest, 0.3f) << o->name();
      EXPECT_LE(longest, 0.55f) << o->name();
    } else {
      EXPECT_GE(longest, 0.5f) << o->name();
      EXPECT_LE(longest, 1.35f) << o->name();
    }
  }
}

TEST(EnemyTemplates, TheBowsArrowRidesNockedThenFliesOffAlone) {
  PlayWorld play;
  Object& bow = play.drop(scenes::enemy_templates()[11], {0.77f, 6});
  // Without gravity the bow sinks at 1 unit/s, so after the roughly 6 s of this test it is still
  // near y = 0 and can be asked for its children.
  bow.get<engine::RigidBody>()->gravity_scale = 0;
  Object& arrow = *bow.children().at(0);
  // Needed beside the reference: the arrow is destroyed before the end, and the handle can still
  // be tested then.
  const engine::ObjectHandle arrow_handle(arrow);
  ASSERT_FALSE(arrow.children().empty());
  Object& glint = *arrow.children()[0];
  EXPECT_FALSE(glint.active_self()) << "the warning shows only before the shot";
  EXPECT_FALSE(arrow.get<engine::RigidBody>()->simulated) << "a nocked arrow cannot hit";
  EXPECT_NE(arrow.get<DestroObj>(), nullptr) << "once shot nothing else removes it";

  // These 60 frames end well before the earliest shot. With up to 190 more below they make 250,
  // about 4.2 s, so the wait outlasts the latest one.
  play.run_seconds(1.0);
  EXPECT_EQ(arrow.parent(), &bow) << "still nocked";
  EXPECT_NEAR(arrow.world_position().x, bow.world_position().x, 1e-4);

  // The shot comes 2 to 4 s after the start.
  for (int frame = 0; frame < 190 && arrow.parent() == &bow; ++frame) play.world.step();
  // Six frames for the arrow to draw ahead of the bow. Had the wait run out with no shot, the
  // parent check below would fail.
  play.run_seconds(0.1);
  ASSERT_TRUE(arrow_handle);
  EXPECT_EQ(arrow.parent(), play.block_main);
  EXPECT_TRUE(glint.active_self());
  EXPECT_TRUE(arrow.get<engine::RigidBody>()->simulated);
  EXPECT_LT(arrow.get<engine::RigidBody>()->velocity().y, -10.0f) << "faster than it was shot";
  EXPECT_LT(arrow.world_position().y, bow.world_position().y);
  EXPECT_NEAR(arrow.world_position().x, 0.77f, 1e-3) << "straight down";

  // At over 10 units/s the arrow covers more than 20 units in this time, from a start no higher
  // than y = 6.
  play.run_seconds(2.0);
  EXPECT_FALSE(arrow_handle) << "gone below the view on its own";
  EXPECT_TRUE(bow.children().empty());
}

TEST(EnemyTemplates, TheStaffAimsAlongItsShaftAndItsFireballsFlyStraight) {
  PlayWorld play;
  // Not dropped but left at the origin, so the children's local positions can be held against the
  // staff's world extent below.
  Object& staff = play.world.instantiate(scenes::enemy_templates()[12]);
  ASSERT_GE(staff.children().size(), 2u);
  const Vec2 firing_end = staff.children()[0]->local_position();
  const Vec2 behind = staff.children()[1]->local_position();
  // Both points lie on the shaft's centre line, so the line from the second to the first is the
  // direction of aim.
  EXPECT_NEAR(firing_end.x, 0, 1e-5);
  EXPECT_NEAR(behind.x, 0, 1e-5);
  EXPECT_GT(firing_end.y, behind.y) << "the orb end, at the top of the artwork";
  const test::Extent e = test::world_extent(staff);
  EXPECT_GT(firing_end.y, e.max_y - 0.2f) << "the fireball sits in the orb";

  Object& ball = play.world.instantiate(scenes::fireball_template());
  ASSERT_NE(ball.get<FireBool>(), nullptr);
  EXPECT_FALSE(ball.get<engine::RigidBody>()->simulated) << "harmless while it aims";
  ASSERT_FALSE(ball.children().empty());
  EXPECT_FALSE(ball.children()[0]->active_self());
  EXPECT_NE(ball.children()[0]->get<engine::ParticleSystem>(), nullptr);

  // Launched sideways it keeps its height: nothing but FireBool moves it.
  ball.set_world_position({-2, 1});
  ball.get<FireBool>()->sb0();
  ball.get<FireBool>()->sb1({1, 0});
  // From x = -2 to 3 in one second is 5 units/s. The tolerance of 0.1 is a little over one frame's
  // travel, 5 / 60 = 0.083, while the height may hardly change at all, so any pull of gravity
  // would show.
  play.run_seconds(1.0);
  EXPECT_NEAR(ball.world_position().y, 1, 1e-3);
  EXPECT_NEAR(ball.world_position().x, 3, 0.1);
}

// Records every contact its object begins.
class Touches : public engine::Behaviour {
 public:
  explicit Touches(std::vector<std::string>& log) : log_(log) {}
  // A contact that begins twice is logged twice, so the log also shows double hits.
  void on_collision_begin(Object& other) override { log_.push_back(other.name()); }

 private:
  std::vector<std::string>& log_;
};

TEST(EnemyTemplates, FallingThingsPassThroughEachOtherButStillMeetTheHead) {
  PlayWorld play;
  std::vector<std::string> touched;
  Object& head = play.world.create_object("Head");
  head.set_layer(kHeadLayer);
  head.set_local_position({0, 0});
  // Kinematic, so gravity leaves the head at the origin, in the path of what falls.
  head.add<engine::RigidBody>().type = engine::BodyType::Kinematic;
  head.add<engine::CircleCollider>(0.34f);
  head.add<Touches>(touched);
  // With every layer colliding with every other, the triggers alone keep them apart.
  play.physics.set_layers_collide(kFallingLayer, kFallingLayer, true);

  const auto templates = scenes::enemy_templates();
  // The three start within half a unit of each other, so they meet on the way down, and their x of
  // 0, 0.1 and -0.2 lies within the head's radius of 0.34.
  Object& tombstone = play.drop(templates[4], {0, 2});
  Object& coin = play.drop(templates[0], {0.1f, 1.8f});
  Object& broom = play.drop(templates[7], {-0.2f, 2.2f});
  play.run_seconds(1.2);

  EXPECT_NEAR(tombstone.world_position().x, 0, 1e-4) << "not knocked aside";
  EXPECT_NEAR(coin.world_position().x, 0.1f, 1e-4);
  EXPECT_EQ(tombstone.world_rotation(), 0);
  EXPECT_EQ(coin.world_rotation(), 0);
  EXPECT_NEAR(head.world_position().y, 0, 1e-6) << "nor does it push the head";
  // Sorted because the order of arrival does not matter. A list and not a set is compared, so a
  // second hit by the same thing would fail.
  std::sort(touched.begin(), touched.end());
  EXPECT_EQ(touched, (std::vector<std::string>{"Broom", "Coin", "Tombstone"}));
  (void)broom;
}

// The colliders follow what is drawn: most of each sprite's solid paint lies inside its
// collider, and most of a hazard's collider lies on paint. Glows (faint paint) do not count.
TEST(EnemyTemplates, CollidersCoverTheArtworkAndLittleElse) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  engine::World world;
  std::vector<engine::Template> all = scenes::enemy_templates();
  all.push_back(scenes::fireball_template());
  // The world is not stepped in this test, so these pointers stay good and each piece keeps the
  // size it was built with.
  std::vector<Object*> pieces;
  for (const auto& t : all) collect_colliding(world.instantiate(t), pieces);

  constexpr float kPixelsPerUnit = 160;
  for (Object* o : pieces) {
    auto* sprite = o->get<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    const std::string path = std::string(PO_SOURCE_DIR) + "/assets/" + sprite->sprite;
    // The picture is rendered in proportion to its size in the world: a side of 0.5 units becomes
    // 80 pixels.
    const int w = static_cast<int>(std::lround(sprite->size.x * kPixelsPerUnit));
    const int h = static_cast<int>(std::lround(sprite->size.y * kPixelsPerUnit));
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    ASSERT_NE(rw, nullptr) << path;
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
    // The SVG loader leaves the stream open. Closing it before the check below releases it even
    // when loading failed.
    SDL_RWclose(rw);
    ASSERT_NE(raw, nullptr) << path << ": " << IMG_GetError();
    // In this format alpha is the top byte of each 32-bit pixel, which the shift by 24 below
    // relies on.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(image, nullptr);

    // Collider pieces in the object's own units (before its scale), where the sprite is laid.
    std::vector<engine::ColliderShape> shapes;
    const auto* collider = o->get<engine::Collider>();
    collider->append_local_shapes(shapes);
    // True when the point lies in at least one shape, edges included. The shapes are laid about
    // the collider's offset, so the point is moved by it first.
    auto inside = [&](Vec2 p) {
      const Vec2 q = p - collider->offset;
      for (const auto& s : shapes) {
        if (s.circle) {
          if ((q - s.center).length() <= s.radius)
            return true;
          continue;
        }
        // A point is in a convex piece when it lies on the same side of every edge. Both sides are
        // tracked because a piece may run either way round. For the unit square run
        // counter-clockwise, (0.5, 0.5) gives 0.5 at each edge and is inside; (2, 0.5) gives 0.5
        // at the bottom edge but -1 at the right one and is outside.
        bool all_left = true;
        bool all_right = true;
        for (int i = 0; i < s.count; ++i) {
          const Vec2 a = s.points[static_cast<std::size_t>(i)];
          const Vec2 b = s.points[static_cast<std::size_t>((i + 1) % s.count)];
          const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
          all_left = all_left && cross >= 0;
          all_right = all_right && cross <= 0;
        }
        if (all_left || all_right)
          return true;
      }
      return false;
    };

    // The first pair measures how much solid paint the collider covers, the second how much of the
    // collider lies on paint.
    int solid = 0, solid_inside = 0, inside_count = 0, inside_painted = 0;
    for (int y = 0; y < image->h; ++y) {
      // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond width * 4.
      const auto* row = static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch;
      for (int x = 0; x < image->w; ++x) {
        Uint32 value;
        std::memcpy(&value, row + x * 4, 4);
        const int alpha = static_cast<int>(value >> 24);
        // The pixel's centre in sprite units, with y turned over because image rows run downwards.
        // In an 80-pixel picture 0.5 units wide, column 0 maps to (0.5 / 80 - 0.5) * 0.5, about
        // -0.247.
        const Vec2 local{((x + 0.5f) / image->w - 0.5f) * sprite->size.x,
                         (0.5f - (y + 0.5f) / image->h) * sprite->size.y};
        const bool in = inside(local);
        // Two thresholds: paint of alpha 150 need not be covered, but where the collider does
        // reach it, it counts as painted.
        if (alpha >= 230) {
          ++solid;
          solid_inside += in;
        }
        if (in) {
          ++inside_count;
          inside_painted += alpha >= 128;
        }
      }
    }
    SDL_FreeSurface(image);
    // The floor of 1 avoids dividing by zero: a picture with no solid paint gives 0 and fails the
    // check below.
    const double covered = static_cast<double>(solid_inside) / std::max(solid, 1);
    const double filled = static_cast<double>(inside_painted) / std::max(inside_count, 1);
    RecordProperty(o->name() + "_covered", std::to_string(covered));
    std::printf("%-10s covered %.3f filled %.3f\n", o->name().c_str(), covered, filled);
    EXPECT_GE(covered, 0.9) << o->name() << ": paint outside its collider";
    // A pickup is caught by a disc through its points: generous on purpose.
    if (o->tag() == "block") {
      EXPECT_GE(filled, 0.8) << o->name() << ": collider over empty space";
    }
  }
  SDL_Quit();
}

}  // namespace
}  // namespace po
