/*
 * Drops hazards on the head in a small hand-wired scene and checks what the death changes in the
 * hit frame, 0.3 s later and 1.5 s later, at 60 frames a second. A test places a tagged box under
 * the container, runs frames until it touches the head, then reads components, services and the
 * event log; two tests call Detect by hand instead, so no collision is needed. The head is
 * destroyed by the hit, so whatever is read afterwards must be looked up again or saved as handles
 * beforehand. The last tests exercise the head looks and the camera shake without a death.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/CircleCollider.h"
#include "engine/EventLog.h"
#include "engine/ExplosionForce.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SpriteFragments.h"
#include "engine/SpriteRenderer.h"
#include "gameplay/ArrowScr.h"
#include "gameplay/ButRot.h"
#include "gameplay/CameraShake.h"
#include "gameplay/CotlsMove.h"
#include "gameplay/DestroObj.h"
#include "gameplay/GameControll.h"
#include "gameplay/GetHead.h"
#include "gameplay/LampRandom.h"
#include "gameplay/MetlaRotet.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TikvaScr.h"
#include "gameplay/TimerScr.h"
#include "platform/MemoryGameServices.h"
#include "platform/SettingsFile.h"
#include "platform/Vibration.h"
#include "services/PlayGames.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// Both places lie off the origin, so an effect or a camera wrongly put at (0, 0) fails the
// position checks.
constexpr engine::Vec2 kHeadAt{0, 0.18f};
constexpr engine::Vec2 kCameraAt{0.5f, 0.25f};

class CountingVibration final : public Vibration {
 public:
  void Vibrate() override { ++buzzes; }
  int buzzes = 0;
};

// An effect template: an empty object with the given name.
engine::Template effect(std::string name) {
  // The name is captured by value because the template is called long after effect() has returned.
  return [name](engine::World& w) -> engine::Object& { return w.create_object(name); };
}

// The play scene around the head, as the death reaches it: the head on its own (no rotor arm),
// the hazard container, steering, spawner (inactive, so it never drops anything), timer, the
// advertising controller's object with the heads' looks, the blast and the camera.
class Death : public ::testing::Test {
 protected:
  Death() {
    engine::World& w = game.world;
    w.add_system(physics);
    w.services().provide(physics);
    w.services().provide<Vibration>(vibration);
    w.services().provide<GameServices>(services);
    w.set_event_log(&events);
    // The choice is 1 because 0 is also what GetHead falls back to: a death that ignored the
    // choice would show effect0 and be noticed.
    game.store.set_int("head", 1);

    engine::Object& play_service = w.create_object("PlayService");
    play_service.set_tag("PlayService");
    play_service.add<PlayGames>();

    engine::Object& adds = w.create_object("GoogleAds");
    adds.set_tag("Adds");
    heads = &adds.add<GetHead>();
    // The two lists run in parallel: index 1 gives both head_01 and effect1, so their order must
    // match.
    heads->_heads = {"sprites/heads/head_00.svg", "sprites/heads/head_01.svg"};
    heads->_color = {effect("effect0"), effect("effect1")};

    camera = &w.create_object("Camera");
    camera->set_local_position(kCameraAt);
    rotor = &w.create_object("Rotor").add<RotatorCsr>();
    // The flags start at the opposite of what the death sets, so finding rotor->stop and
    // timer->block true later proves that the death changed them.
    rotor->stop = false;
    but_rot = &w.create_object("ButRot").add<ButRot>();
    timer = &w.create_object("Timer").add<TimerScr>();
    timer->block = false;
    timer->seconds = 12;
    engine::Object& spawner_object = w.create_object("GameControll");
    // Being inactive does not keep the death from setting blo on it, which the tests read through
    // this pointer.
    spawner = &spawner_object.add<GameControll>();
    spawner_object.set_active(false);
    block_main = &w.create_object("BlockMain");
    w.create_object("Blast").add<engine::ExplosionForce>();

    head = &w.create_object("Tikva");
    head->set_layer(8);
    head->set_local_position(kHeadAt);
    auto& sprite = head->add<engine::SpriteRenderer>();
    sprite.sprite = "sprites/heads/head_01.svg";
    sprite.size = {0.68f, 0.68f};
    head->add<engine::RigidBody>().type = engine::BodyType::Kinematic;
    head->add<engine::CircleCollider>(0.34f);
    fragments = &head->add<engine::SpriteFragments>();
    fragments->fragment_layer = 10;
    tikva = &head->add<TikvaScr>();

    // The handler and its sound live on an object apart from the head, because they are still
    // needed after the head is destroyed: the smash sound, the delayed freeze and the detect flag
    // are all read from here.
    engine::Object& sphere_object = w.create_object("Sphere");
    sound = &sphere_object.add<engine::AudioSource>();
    sphere = &sphere_object.add<SphereScr>();
    sphere->camera = camera;
    sphere->gameControll = spawner;
    sphere->rotatorCsr = rotor;
    sphere->blMain = block_main;
    sphere->timerScr = timer;
    sphere->starEffect = effect("star effect");
    sphere->butRot = but_rot;
    sphere->smash = "sounds/smash.wav";
    sphere->starBoom = "sounds/star_boom.wav";
    sphere->tikva = head;
    // The head and the handler point at each other, so this half can be set only once both exist.
    tikva->sphereScr = sphere;
  }
  // Physics leaves the world while both are still whole; the members are destroyed only after this
  // body has run.
  ~Death() override { game.world.remove_system(physics); }

  // Set here and not in the constructor, so that a derived fixture can override it and start with
  // the key absent.
  void SetUp() override { game.store.set_string("vibr", "on"); }

  // A falling box hazard under the container, its centre `offset` from the head's.
  engine::Object& hazard(std::string name, engine::Vec2 offset, bool animator = true) {
    engine::Object& o = game.world.create_object(std::move(name), block_main);
    o.set_tag("block");
    o.set_layer(9);
    o.set_world_position(kHeadAt + offset);
    o.add<engine::RigidBody>().gravity_scale = 0.3f;
    o.add<engine::BoxCollider>(engine::Vec2{0.5f, 0.5f});
    o.add<DestroObj>();
    if (animator)
      o.add<engine::Animator>();
    return o;
  }
  // One touching the head from above at once: it dies in the next frame.
  engine::Object& hitting(std::string name = "Tombstone", bool animator = true) {
    // With 0.5 as the box's full side, its lower edge is 0.25 above the head's centre, inside the
    // 0.34 radius, so the two overlap before anything has fallen.
    return hazard(std::move(name), {0, 0.5f}, animator);
  }

  void run(int frames) { game.run(frames); }

  // Reads the log from its start at each call, one JSON object per line. A malformed line makes
  // parse throw, which fails the test instead of dropping the event.
  std::vector<nlohmann::json> events_named(const std::string& name) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }

  // Declaration order matters: events writes into log, and game's world refers to events, physics,
  // vibration and services. Members are destroyed in reverse, so the world goes before the things
  // it uses. This log holds events only; the messages that HeadLooks counts are in game.log.
  std::ostringstream log;
  engine::EventLog events{log};
  engine::Physics physics;
  CountingVibration vibration;
  MemoryGameServices services;
  GameWorld game;
  GetHead* heads = nullptr;
  engine::Object* camera = nullptr;
  RotatorCsr* rotor = nullptr;
  ButRot* but_rot = nullptr;
  TimerScr* timer = nullptr;
  GameControll* spawner = nullptr;
  engine::Object* block_main = nullptr;
  engine::Object* head = nullptr;
  engine::SpriteFragments* fragments = nullptr;
  TikvaScr* tikva = nullptr;
  engine::AudioSource* sound = nullptr;
  SphereScr* sphere = nullptr;
};

TEST_F(Death, EveryStepHappensInTheFrameOfTheHit) {
  run(1);  // the head starts and cuts its pieces
  // Copied before the hit, since the fragments component goes with the head and its pointer must
  // not be used afterwards. The handles can still tell whether a piece exists.
  const std::vector<engine::ObjectHandle> pieces = fragments->fragments();
  engine::Object& tomb = hitting();
  tomb.add<CotlsMove>();
  run(1);

  const auto deaths = events_named("death");
  ASSERT_EQ(deaths.size(), 1u);
  // Frames count from 0: the head started in frame 0, so the hit falls in frame 1.
  EXPECT_EQ(deaths[0]["frame"], 1);
  EXPECT_EQ(deaths[0]["seconds"], 12);
  EXPECT_EQ(deaths[0]["hazard_template"], "Tombstone");
  EXPECT_TRUE(sphere->detect);

  // The head is gone; its pieces fly loose in the scene.
  EXPECT_EQ(game.world.find("Tikva"), nullptr);
  ASSERT_FALSE(pieces.empty());
  for (const engine::ObjectHandle& piece : pieces) {
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece.get()->active());
    EXPECT_EQ(piece.get()->parent(), nullptr);
  }

  EXPECT_EQ(vibration.buzzes, 1);
  EXPECT_TRUE(tomb.get<engine::Animator>()->get_bool("crush"));
  engine::Object* effect1 = game.world.find("effect1");
  ASSERT_NE(effect1, nullptr) << "the stored head's own effect";
  EXPECT_NEAR(effect1->world_position().x, kHeadAt.x, 1e-5f);
  EXPECT_NEAR(effect1->world_position().y, kHeadAt.y, 1e-5f);
  EXPECT_TRUE(static_cast<bool>(sphere->explo));
  EXPECT_NE(camera->get<CameraShake>(), nullptr);
  EXPECT_EQ(sound->clip, "sounds/smash.wav");
  EXPECT_EQ(sound->plays(), 1);

  // The hazard that hit loses its mover in this same frame, whereas other hazards keep theirs
  // until the freeze 0.3 s later. DestroObj stays in both cases.
  EXPECT_EQ(tomb.get<CotlsMove>(), nullptr);
  EXPECT_NE(tomb.get<DestroObj>(), nullptr);
  EXPECT_TRUE(rotor->block);
  EXPECT_TRUE(rotor->stop);
  EXPECT_TRUE(spawner->blo);
  EXPECT_TRUE(timer->block);
  EXPECT_TRUE(but_rot->butrteig);
  const auto increments = events_named("achievement_increment");
  ASSERT_EQ(increments.size(), 1u);
  EXPECT_EQ(increments[0]["name"], "Death");
  EXPECT_EQ(increments[0]["steps"], 1);

  // The effect goes after 1.5 s; the timer never counts again.
  run(89);
  EXPECT_NE(game.world.find("effect1"), nullptr);
  run(1);
  EXPECT_EQ(game.world.find("effect1"), nullptr);
  EXPECT_EQ(timer->seconds, 12);
}

// Lasting 40 s stores the won head as the choice during the run; the head on screen, and so
// its death effect, stay those the run began with.
TEST_F(Death, TheDeathShowsTheEffectOfTheHeadOnScreenNotOfAHeadWonDuringTheRun) {
  // The head must start as head 1 before the stored choice changes; with the two steps swapped,
  // the run would no longer tell the worn head from the won one.
  run(1);
  game.store.set_int("head", 0);
  hitting();
  run(1);
  ASSERT_TRUE(sphere->detect);
  EXPECT_NE(game.world.find("effect1"), nullptr) << "the effect of head 1, which the run wears";
  EXPECT_EQ(game.world.find("effect0"), nullptr);
}

TEST_F(Death, OfTwoHazardsInOneFrameOnlyTheFirstIsHandled) {
  // With 0.5 as the full side, each box's nearest corner is 0.15 sideways and 0.05 up from the
  // head's centre, about 0.16 away and within the 0.34 radius. Both therefore touch in the first
  // frame, while a gap of 0.3 keeps them off each other.
  engine::Object& left = hazard("Left", {-0.4f, 0.3f});
  engine::Object& right = hazard("Right", {0.4f, 0.3f});
  run(1);

  const auto deaths = events_named("death");
  ASSERT_EQ(deaths.size(), 1u);
  // Which contact comes first is left open; the test takes the name from the event and expects the
  // other hazard to be untouched.
  const bool left_killed = deaths[0]["hazard_template"] == "Left";
  engine::Object& ignored = left_killed ? right : left;
  EXPECT_FALSE(ignored.get<engine::Animator>()->get_bool("crush"));
  EXPECT_EQ(vibration.buzzes, 1);
  EXPECT_EQ(sound->plays(), 1);
}

// An empty `stored` leaves the key unset, which is a different case from "off". Only the exact
// text "on" buzzes: "On" gives 0.
struct VibrCase {
  std::optional<std::string> stored;
  int buzzes;
};

class DeathVibration : public Death, public ::testing::WithParamInterface<VibrCase> {
 protected:
  // Does not call Death::SetUp, which would store "on" and spoil the case with no key.
  void SetUp() override {
    if (GetParam().stored)
      game.store.set_string("vibr", *GetParam().stored);
  }
};

TEST_P(DeathVibration, TheDeviceBuzzesOnlyWhenVibrationIsOn) {
  hitting();
  run(1);
  EXPECT_TRUE(sphere->detect);
  EXPECT_EQ(vibration.buzzes, GetParam().buzzes);
}

INSTANTIATE_TEST_SUITE_P(Switch, DeathVibration,
                         ::testing::Values(VibrCase{"on", 1}, VibrCase{"off", 0},
                                           VibrCase{std::nullopt, 0}, VibrCase{"On", 0}));

// The event and butrteig are checked besides detect, to show that a missing animator does not cut
// the rest of the handling short.
TEST_F(Death, AHazardWithoutAnimatorStillKills) {
  hitting("Plain", /*animator=*/false);
  run(1);
  EXPECT_TRUE(sphere->detect);
  EXPECT_TRUE(but_rot->butrteig);
  EXPECT_EQ(events_named("death").size(), 1u);
}

TEST_F(Death, TheHazardThatHitTumblesFreeThenFreezes) {
  engine::Object& tomb = hitting();
  auto* body = tomb.get<engine::RigidBody>();
  // Both locks are set by hand first, so that finding them cleared shows the hit released them.
  body->fixed_rotation = true;
  body->freeze_x = true;
  run(1);
  EXPECT_FALSE(body->fixed_rotation);
  EXPECT_FALSE(body->freeze_x);
  EXPECT_FALSE(body->freeze_y);
  EXPECT_EQ(body->type, engine::BodyType::Dynamic);
  run(18);  // 0.3 s after the hit
  EXPECT_EQ(body->type, engine::BodyType::Static);
}

// What must not move after the freeze.
struct Pose {
  engine::Vec2 position;
  float rotation;
  engine::Vec2 scale;
  friend bool operator==(const Pose&, const Pose&) = default;
};
Pose pose_of(const engine::Object& o) {
  return {o.world_position(), o.world_rotation(), o.local_scale()};
}

// The counter is held by reference across the wait, so the caller's variable must outlive the
// sequence. The wait of 0.5 s ends after the freeze at 0.3 s, so the increment happens only if the
// freeze fails to cancel it.
engine::Sequence pay_later(int& counter) {
  co_await engine::wait_seconds(0.5);
  ++counter;
}

TEST_F(Death, ThreeTenthsOfASecondLaterNothingInTheContainerMoves) {
  engine::Object& tomb = hitting();
  tomb.add<CotlsMove>();
  engine::Object& broom = hazard("Broom", {1.5f, 3});
  broom.add<MetlaRotet>();
  broom.add<LampRandom>();
  engine::Object& bow = hazard("Bow", {-1.5f, 3});
  engine::Object& arrow = game.world.create_object("Arrow", &bow);
  // An arrow still on its bow has an unsimulated body and sits one level deeper, so the freeze has
  // to reach nested objects and bodies that physics is not moving.
  arrow.add<engine::RigidBody>().simulated = false;
  game.world.create_object("ArrowTip", &arrow).set_active(false);
  arrow.add<ArrowScr>();
  // A payment still waiting on the handler when the play area freezes, as a bomb's coins are.
  int paid = 0;
  sphere->start_sequence(pay_later(paid));

  // The hit comes in the first of these frames; 1 + 17 more make the 18 frames, or 0.3 s, until
  // the freeze. The broom is far enough away not to touch the head meanwhile.
  run(2);
  const float turned = broom.world_rotation();
  run(17);  // to 0.3 s after the hit
  EXPECT_NE(broom.world_rotation(), turned) << "it spun until the freeze";

  // children() gives direct children only, so the arrow, a child of the bow, is added by hand.
  std::vector<engine::Object*> watched(block_main->children().begin(),
                                       block_main->children().end());
  watched.push_back(&arrow);
  std::vector<Pose> frozen;
  for (auto* o : watched) frozen.push_back(pose_of(*o));
  // One second is well past the time when the waiting payment would have come due, so paid staying
  // 0 below means something.
  run(60);
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(pose_of(*watched[i]), frozen[i]) << watched[i]->name();
    EXPECT_EQ(watched[i]->get<engine::RigidBody>()->type, engine::BodyType::Static)
        << watched[i]->name();
  }
  EXPECT_EQ(tomb.get<CotlsMove>(), nullptr);
  EXPECT_EQ(broom.get<MetlaRotet>(), nullptr);
  EXPECT_EQ(broom.get<LampRandom>(), nullptr);
  EXPECT_EQ(arrow.get<ArrowScr>(), nullptr);
  EXPECT_NE(broom.get<DestroObj>(), nullptr);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(sphere->running_sequences(), 0u);
}

// The star turns the same kind of hazard from a death into a break: the hazard goes, the head
// stays, and nothing is blocked. Vibration is on here, so zero buzzes comes from the star and not
// from the setting.
TEST_F(Death, UnderTheStarAHazardBreaksAndTheRunGoesOn) {
  sphere->StarActive(true);
  engine::Object& tomb = hazard("Tombstone", {0.3f, 2});
  tomb.set_world_rotation(30);
  // The hazard is 2 units above the head, clear of it, so this call alone causes the break.
  sphere->Detect(tomb);
  run(1);

  EXPECT_EQ(game.world.find("Tombstone"), nullptr);
  engine::Object* star = game.world.find("star effect");
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->world_position(), (kHeadAt + engine::Vec2{0.3f, 2}));
  EXPECT_EQ(sound->clip, "sounds/star_boom.wav");
  EXPECT_EQ(sound->plays(), 1);
  EXPECT_FALSE(sphere->detect);
  EXPECT_NE(game.world.find("Tikva"), nullptr);
  EXPECT_FALSE(rotor->block);
  EXPECT_FALSE(spawner->blo);
  EXPECT_TRUE(events_named("death").empty());
  EXPECT_EQ(vibration.buzzes, 0);
  run(90);
  EXPECT_EQ(game.world.find("star effect"), nullptr);
}

// Detect is called directly for each tag, so the result depends on the tag and not on colliders,
// which these objects lack.
TEST_F(Death, PickupsAndUntaggedObjectsDoNotKill) {
  for (const char* tag : {"coin", "bomb", "star", "snow", "Untagged"}) {
    engine::Object& o = game.world.create_object(tag, block_main);
    o.set_tag(tag);
    sphere->Detect(o);
  }
  EXPECT_FALSE(sphere->detect);
  EXPECT_NE(sound->clip, "sounds/smash.wav");
}

// The pieces are made in the first frame but stay inactive; the death later switches them on.
TEST_F(Death, TheHeadCutsItsPiecesWhenItStarts) {
  run(1);
  EXPECT_GE(fragments->extra_points, 5);
  EXPECT_LE(fragments->extra_points, 9);
  const auto pieces = fragments->fragments();
  ASSERT_FALSE(pieces.empty());
  for (const auto& piece : pieces) EXPECT_FALSE(piece.get()->active());
}

struct HeadCase {
  int id;
  const char* sprite;
  const char* effect;
  bool logged;
};

class HeadLooks : public Death, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadLooks, GetGivesTheHeadsSpriteAndEffectOrElseHeadZero) {
  const HeadCase c = GetParam();
  // With two heads listed, 2 is one past the end and -1 is below the start. Both give head 0 and
  // log one line, while a valid id logs nothing.
  const auto [sprite, made] = heads->Get(c.id);
  EXPECT_EQ(sprite, c.sprite);
  EXPECT_EQ(made(game.world).name(), c.effect);
  EXPECT_EQ(game.log.lines().size(), c.logged ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, HeadLooks,
    ::testing::Values(HeadCase{0, "sprites/heads/head_00.svg", "effect0", false},
                      HeadCase{1, "sprites/heads/head_01.svg", "effect1", false},
                      HeadCase{2, "sprites/heads/head_00.svg", "effect0", true},
                      HeadCase{-1, "sprites/heads/head_00.svg", "effect0", true}));

TEST(CameraShakeAlone, JittersWithinItsAmountThenStandsExactlyWhereItWas) {
  GameWorld game;
  engine::Object& camera = game.world.create_object("Camera");
  camera.set_local_position(kCameraAt);
  camera.add<CameraShake>();

  bool moved = false;
  for (int frame = 0; frame < 30; ++frame) {
    game.run(1);
    const engine::Vec2 off = camera.local_position() - kCameraAt;
    // The slack of 1e-6 covers float rounding in the subtraction.
    EXPECT_LE(off.length(), 0.02f + 1e-6f);
    moved = moved || off.length() > 0;
  }
  // Without this, a camera that never shook would pass the limit above.
  EXPECT_TRUE(moved);
  // 30 + 15 frames are 0.75 s, past the shake's 0.667 s (40 frames). The comparison is exact, so
  // no trace of the jitter may remain in the position.
  game.run(15);  // past 1 / 1.5 s
  EXPECT_EQ(camera.local_position(), kCameraAt);
  game.run(60);
  EXPECT_EQ(camera.local_position(), kCameraAt);
}

TEST(CameraShakeAlone, WithScreenShakeOffTheCameraNeverMoves) {
  GameWorld game;
  SettingsFile settings({}, game.log);
  settings.change({.screen_shake = false});
  // The setting is in place before the component is added, so it holds from the first frame.
  game.world.services().provide(settings);
  engine::Object& camera = game.world.create_object("Camera");
  camera.set_local_position(kCameraAt);
  camera.add<CameraShake>();
  // 90 frames are 1.5 s, more than twice the length of a shake, and each one is checked because a
  // jitter could return to its start between samples.
  for (int frame = 0; frame < 90; ++frame) {
    game.run(1);
    ASSERT_EQ(camera.local_position(), kCameraAt) << "frame " << frame;
  }
}

}  // namespace
}  // namespace po
