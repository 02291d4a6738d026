#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
#include "gameplay/GameControll.h"
#include "gameplay/IceWall.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "platform/MemoryGameServices.h"
#include "services/GoogleAdsInitialize.h"
#include "services/PlayGames.h"
#include "state/AddMoney.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr int kFps = 60;

// An effect template: an empty object with the given name.
engine::Template effect(std::string name) {
  return [name](engine::World& w) -> engine::Object& { return w.create_object(name); };
}

// Hands objects to the handler during a frame, as the head's collider does (a pickup taken
// between frames would start its sequences a frame late).
class Hand : public engine::Behaviour {
 public:
  void on_frame() override {
    for (engine::Object* o : queued) sphere->Detect(*o);
    queued.clear();
  }
  SphereScr* sphere = nullptr;
  std::vector<engine::Object*> queued;
};

struct Levels {
  std::optional<int> bomb = std::nullopt;
  std::optional<int> star = std::nullopt;
  std::optional<int> snow = std::nullopt;
};

// The play scene around the head's collision handler, as the pickups reach it: the wallet, the
// game service, the spawner (its templates weightless boxes, idle until a test starts it), the
// hazard container, the head with its star glow, and effect templates named after their use.
// Pickups and hazards are handed to Detect directly, as the head's collider would.
class Pickups : public ::testing::Test {
 protected:
  Pickups() {
    engine::World& w = game.world;
    w.add_system(physics);
    w.services().provide(physics);
    w.services().provide<GameServices>(services);
    w.set_event_log(&events);

    engine::Object& play_service = w.create_object("PlayService");
    play_service.set_tag("PlayService");
    play_service.add<PlayGames>();
    engine::Object& ads = w.create_object("GoogleAds");
    ads.set_tag("Adds");
    ads.add<GoogleAdsInitialize>();

    engine::Object& wallet_object = w.create_object("Wallet");
    wallet = &wallet_object.add<AddMoney>();
    coin_sound = &wallet_object.add<engine::AudioSource>();
    wallet->coinSound = coin_sound;

    timer = &w.create_object("Timer").add<TimerScr>();
    block_main = &w.create_object("BlockMain");
    spawner_object = &w.create_object("GameControll");
    spawner = &spawner_object->add<GameControll>();
    for (const char* name : {"coin", "bomb", "star", "snow"}) spawner->enemys.push_back(box(name));
    for (int i = 4; i < 13; ++i) spawner->enemys.push_back(box("block"));
    spawner->blockMain = block_main;
    spawner->timerScr = timer;
    spawner_object->set_active(false);

    head = &w.create_object("Tikva");
    glow = &w.create_object("StarGlow", head);
    glow->add<engine::ParticleSystem>();
    glow->set_active(false);
  }
  ~Pickups() override { game.world.remove_system(physics); }

  // A weightless box tagged `tag`, for the spawner's list.
  static engine::Template box(std::string tag) {
    return [tag](engine::World& w) -> engine::Object& {
      engine::Object& o = w.create_object(tag == "block" ? "Hazard" : tag);
      o.set_tag(tag);
      o.add<engine::RigidBody>().gravity_scale = 0;
      return o;
    };
  }

  // Stores the levels, then makes the handler, which reads them as it is created.
  void start(Levels levels = {}) {
    if (levels.bomb)
      game.store.set_int("bomblvl", *levels.bomb);
    if (levels.star)
      game.store.set_int("starlvl", *levels.star);
    if (levels.snow)
      game.store.set_int("snowlvl", *levels.snow);
    engine::Object& sphere_object = game.world.create_object("Sphere");
    sound = &sphere_object.add<engine::AudioSource>();
    sphere = &sphere_object.add<SphereScr>();
    sphere->addMoney = wallet;
    sphere->gameControll = spawner;
    spawner->sphereScr = sphere;
    sphere->blMain = block_main;
    sphere->timerScr = timer;
    sphere->tikva = head;
    sphere->coinBom = effect("coin effect");
    sphere->bombEffect = effect("bomb effect");
    sphere->starEffect = effect("star effect");
    sphere->snowexplo = effect("snow effect");
    sphere->icewall = [](engine::World& w) -> engine::Object& {
      engine::Object& wall = w.create_object("ice wall");
      wall.add<engine::ParticleSystem>();
      wall.add<IceWall>();
      return wall;
    };
    sphere->explou = "bomb.wav";
    sphere->starSou = "star.wav";
    sphere->smowSou = "snow.wav";
    sphere->smash = "smash.wav";
    hand = &game.world.create_object("Hand").add<Hand>();
    hand->sphere = sphere;
    game.run(1);
  }

  // The head touches these, in this order, in the next frame; returns that frame's number.
  std::int64_t touch(std::vector<engine::Object*> objects) {
    hand->queued = std::move(objects);
    game.run(1);
    return frame();
  }
  std::int64_t touch(engine::Object& o) { return touch(std::vector<engine::Object*>{&o}); }

  // Something falling under the container, its name its template's.
  engine::Object& falling(const std::string& name, const std::string& tag,
                          engine::Vec2 at = {0, 3}) {
    engine::Object& o = game.world.create_object(name, block_main);
    o.set_tag(tag);
    o.set_world_position(at);
    o.add<engine::RigidBody>().gravity_scale = 0;
    return o;
  }

  void run(int frames) { game.run(frames); }
  std::int64_t frame() const { return game.world.frame(); }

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
  // Frames of the power_up events of `kind` in `state`.
  std::vector<std::int64_t> power_up_frames(const std::string& kind,
                                            const std::string& state) const {
    std::vector<std::int64_t> out;
    for (const auto& e : events_named("power_up")) {
      if (e["kind"] == kind && e["state"] == state)
        out.push_back(e["frame"]);
    }
    return out;
  }
  // The frame of the latest pickup taken.
  std::int64_t pickup_frame() const { return events_named("pickup").back()["frame"]; }
  std::vector<int> payments() const {
    std::vector<int> out;
    for (const auto& e : events_named("coins")) out.push_back(e["delta"]);
    return out;
  }
  std::vector<std::int64_t> payment_frames() const {
    std::vector<std::int64_t> out;
    for (const auto& e : events_named("coins")) out.push_back(e["frame"]);
    return out;
  }
  int objects_named(const std::string& name) const {
    int n = 0;
    for (const auto& o : game.world.objects()) n += o->name() == name && !o->pending_destroy();
    return n;
  }
  int increments(const std::string& achievement) const {
    int n = 0;
    for (const auto& e : events_named("achievement_increment")) n += e["name"] == achievement;
    return n;
  }

  std::ostringstream log;
  engine::EventLog events{log};
  engine::Physics physics;
  MemoryGameServices services;
  GameWorld game;
  AddMoney* wallet = nullptr;
  engine::AudioSource* coin_sound = nullptr;
  TimerScr* timer = nullptr;
  engine::Object* block_main = nullptr;
  engine::Object* spawner_object = nullptr;
  GameControll* spawner = nullptr;
  engine::Object* head = nullptr;
  engine::Object* glow = nullptr;
  engine::AudioSource* sound = nullptr;
  SphereScr* sphere = nullptr;
  Hand* hand = nullptr;
};

TEST_F(Pickups, ACoinPaysAnEvenTenToEighteenAtOnceWithNoSoundOfItsOwn) {
  start();
  std::set<int> seen;
  int total = 0;
  for (int i = 0; i < 200; ++i) {
    engine::Object& coin = falling("Coin", "coin", {0.5f, 1});
    touch(coin);
    const std::vector<int> paid = payments();
    ASSERT_EQ(paid.size(), static_cast<std::size_t>(i + 1)) << "paid at once, once";
    EXPECT_EQ(payment_frames().back(), pickup_frame());
    const int amount = paid.back();
    EXPECT_EQ(amount % 2, 0);
    EXPECT_GE(amount, 10);
    EXPECT_LE(amount, 18);
    seen.insert(amount);
    total += amount;
    EXPECT_EQ(game.world.find("Coin"), nullptr);
  }
  EXPECT_EQ(seen, (std::set<int>{10, 12, 14, 16, 18})) << "18 is reached, 20 never";
  EXPECT_EQ(game.store.get_int("coin"), total);
  EXPECT_EQ(sound->plays(), 0) << "the handler plays nothing for a coin";
  EXPECT_EQ(coin_sound->plays(), 200) << "only the wallet's own coin sound";
  EXPECT_EQ(events_named("pickup").size(), 200u);
  EXPECT_EQ(events_named("pickup")[0]["template"], "Coin");
  EXPECT_TRUE(events_named("power_up").empty());

  // The burst stays where the coin was taken for 1.5 s.
  run(90);
  ASSERT_EQ(game.world.find("coin effect"), nullptr);
  touch(falling("Coin", "coin", {0.5f, 1}));
  engine::Object* burst = game.world.find("coin effect");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->world_position(), (engine::Vec2{0.5f, 1}));
  run(89);
  EXPECT_NE(game.world.find("coin effect"), nullptr);
  run(1);
  EXPECT_EQ(game.world.find("coin effect"), nullptr);
}

struct LevelCase {
  std::optional<int> stored;
  int bomb;
  float seconds;  // STAR_LVL and SNOW_LVL
  bool logged;
};

class PowerUpLevels : public Pickups, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PowerUpLevels, AreReadWhenTheHandlerIsMadeAndBadOnesPlayAsTheNearest) {
  const LevelCase c = GetParam();
  start({c.stored, c.stored, c.stored});
  EXPECT_EQ(sphere->BOMB_LVL, c.bomb);
  EXPECT_EQ(sphere->STAR_LVL, c.seconds);
  EXPECT_EQ(sphere->SNOW_LVL, c.seconds);
  int level_lines = 0;
  for (const std::string& line : game.log.lines())
    level_lines += line.find("power-up level") != std::string::npos;
  EXPECT_EQ(level_lines, c.logged ? 1 : 0) << "one line, however many levels are bad";

  // A level stored during the run (the shop is not open then) waits for the next run.
  game.store.set_int("bomblvl", 20);
  run(1);
  EXPECT_EQ(sphere->BOMB_LVL, c.bomb);
}

INSTANTIATE_TEST_SUITE_P(Stored, PowerUpLevels,
                         ::testing::Values(LevelCase{std::nullopt, 1, 0, false},
                                           LevelCase{1, 1, 0, false}, LevelCase{2, 2, 1, false},
                                           LevelCase{3, 2, 1, false}, LevelCase{20, 11, 10, false},
                                           LevelCase{21, 11, 10, true}, LevelCase{-4, 1, 0, true},
                                           LevelCase{0, 1, 0, true}));

// The bomb's chain: which children of the container it destroys, oldest first.
struct ChainCase {
  const char* name;
  int bomblvl;
  std::vector<std::string> children;  // in child order; "Bomb" is the pickup taken
  std::vector<std::string> destroyed;
};

class BombChain : public Pickups, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(BombChain, DestroysTheOldestAndPaysEachHalfASecondApart) {
  const ChainCase c = GetParam();
  start({.bomb = c.bomblvl});
  engine::Object* bomb = nullptr;
  std::vector<engine::ObjectHandle> kids;
  for (std::size_t i = 0; i < c.children.size(); ++i) {
    const std::string& name = c.children[i];
    const float x = 0.1f * static_cast<float>(i);
    engine::Object& o =
        name == "Bomb" ? falling(name, "bomb", {x, 2}) : falling(name, "block", {x, 3});
    if (name == "Bomb")
      bomb = &o;
    kids.emplace_back(o);
  }
  ASSERT_NE(bomb, nullptr);
  touch(*bomb);
  const std::int64_t taken = pickup_frame();
  EXPECT_FALSE(sphere->BombActive()) << "the bomb runs only in the frame it is taken";
  EXPECT_TRUE(payments().empty()) << "the first payment comes in the next frame";

  std::vector<std::string> gone;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (!kids[i] && c.children[i] != "Bomb")
      gone.push_back(c.children[i]);
  }
  std::vector<std::string> expected_gone;
  for (const std::string& name : c.destroyed) {
    if (name != "Bomb")
      expected_gone.push_back(name);
  }
  EXPECT_EQ(gone, expected_gone);
  EXPECT_EQ(game.world.find("Bomb"), nullptr);
  // One explosion where the pickup was taken, and one at each object destroyed.
  EXPECT_EQ(objects_named("bomb effect"), static_cast<int>(c.destroyed.size()) + 1);

  run(6 * kFps);
  // In the next frame, then at 0.5 s, 1.0 s...
  const std::vector<std::int64_t> at = payment_frames();
  ASSERT_EQ(at.size(), c.destroyed.size());
  for (std::size_t k = 0; k < at.size(); ++k) {
    const std::int64_t due = k == 0 ? 1 : 30 * static_cast<std::int64_t>(k);
    EXPECT_EQ(at[k] - taken, due) << "payment " << k;
  }
  const int top = 2 * sphere->BOMB_LVL;
  for (const int amount : payments()) {
    EXPECT_EQ(amount % 2, 0);
    EXPECT_GE(amount, 2);
    EXPECT_LE(amount, top);
  }
  EXPECT_EQ(sound->clip, "bomb.wav");
  EXPECT_EQ(sound->plays(), 1);
  EXPECT_EQ(increments("Bomb"), 1);
  EXPECT_EQ(power_up_frames("bomb", "start"), std::vector<std::int64_t>{taken});
  EXPECT_EQ(power_up_frames("bomb", "end"), std::vector<std::int64_t>{taken});
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BombChain,
    ::testing::Values(
        // Level 1: one object. When the oldest is the bomb itself nothing else goes, and its
        // place earns the one payment.
        ChainCase{"Level1BombOldest", 1, {"Bomb", "A", "B"}, {"Bomb"}},
        ChainCase{"Level1HazardOldest", 1, {"A", "Bomb", "B"}, {"A"}},
        // Level 20: up to eleven; four children, the bomb among them, all go, four payments.
        ChainCase{"Level20FourChildren", 20, {"A", "Bomb", "B", "C"}, {"A", "Bomb", "B", "C"}},
        ChainCase{"Level20Crowded",
                  20,
                  {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "Bomb", "K", "L"},
                  {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "Bomb"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Pickups, ADeathStopsTheBombsPaymentsStillWaiting) {
  start({.bomb = 4});  // three objects
  for (const char* name : {"A", "B", "C"}) falling(name, "block");
  touch(falling("Bomb", "bomb"));
  run(35);
  touch(falling("Tombstone", "block", {0, 0.5f}));  // 0.6 s after the bomb
  ASSERT_TRUE(sphere->detect);
  EXPECT_EQ(payments().size(), 2u) << "in the next frame and at 0.5 s";
  run(120);
  EXPECT_EQ(payments().size(), 2u) << "the one due at 1.0 s never comes: all stops at 0.9 s";
  EXPECT_EQ(sphere->running_sequences(), 0u);
}

TEST_F(Pickups, WhatIsAlreadyGoingThisFrameIsNeitherTakenAgainNorBlownUpAgain) {
  start({.bomb = 20});
  engine::Object& coin = falling("Coin", "coin");
  engine::Object& star = falling("Star", "star");
  engine::Object& hazard = falling("Tombstone", "block");
  engine::Object& bomb = falling("Bomb", "bomb");
  // The coin and the bomb touch the head in one frame, then the star and the hazard.
  touch({&coin, &bomb, &star, &hazard});
  EXPECT_FALSE(sphere->detect) << "the hazard was blown up before it touched";
  EXPECT_FALSE(sphere->StarActive()) << "the star was blown up before it was taken";
  run(120);
  // The coin's own payment, then the bomb's for the star, the hazard and the bomb itself.
  EXPECT_EQ(payments().size(), 4u);
  EXPECT_EQ(events_named("pickup").size(), 2u);
  EXPECT_TRUE(power_up_frames("star", "start").empty());
}

TEST_F(Pickups, ASecondBombTakenInTheSameFrameChainsAgain) {
  // The bomb is over within its own frame, so another bomb (the spawner never lets two fall
  // at once) would start a chain of its own.
  start({.bomb = 1});
  engine::Object& a = falling("A", "block");
  engine::Object& b = falling("B", "block");
  engine::Object& first = falling("Bomb", "bomb");
  engine::Object& second = falling("Bomb2", "bomb");
  const engine::ObjectHandle a_handle(a), b_handle(b);
  touch({&first, &second});
  EXPECT_FALSE(a_handle);
  EXPECT_FALSE(b_handle);
  EXPECT_EQ(increments("Bomb"), 2);
  EXPECT_EQ(power_up_frames("bomb", "start").size(), 2u);
}

struct LengthCase {
  int level;
  int full_frames;  // frames from the pickup to the thinning
};

class StarLength : public Pickups, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StarLength, IsTheLevelsSecondsDenseThenOneThin) {
  const LengthCase c = GetParam();
  start({.star = c.level});
  touch(falling("Star", "star", {0.2f, 1}));
  const std::int64_t taken = pickup_frame();
  EXPECT_TRUE(sphere->StarActive());
  EXPECT_TRUE(glow->active());
  auto* glints = glow->get<engine::ParticleSystem>();
  EXPECT_EQ(glints->def.max_particles, 1000);
  EXPECT_EQ(sound->clip, "star.wav");
  EXPECT_NE(game.world.find("star effect"), nullptr);
  EXPECT_EQ(increments("Star"), 1);

  // Hazards break on the head until the very end.
  run(c.full_frames + 58);
  EXPECT_EQ(glints->def.max_particles, 100);
  EXPECT_TRUE(glow->active());
  touch(falling("Tombstone", "block", {0, 0.5f}));
  EXPECT_FALSE(sphere->detect);
  EXPECT_TRUE(sphere->StarActive());
  run(1);
  EXPECT_FALSE(sphere->StarActive());
  EXPECT_FALSE(glow->active());

  EXPECT_EQ(power_up_frames("star", "start"), std::vector<std::int64_t>{taken});
  EXPECT_EQ(power_up_frames("star", "thinning"), std::vector<std::int64_t>{taken + c.full_frames});
  EXPECT_EQ(power_up_frames("star", "end"), std::vector<std::int64_t>{taken + c.full_frames + 60});
}

// Level 1 gives 0 s: the thinning comes in the next frame, the end a second later. Level 20
// gives 10 s.
INSTANTIATE_TEST_SUITE_P(Levels, StarLength,
                         ::testing::Values(LengthCase{1, 1}, LengthCase{20, 600}));

class SnowLength : public Pickups, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SnowLength, PausesTheSpawnerBehindTheIceWallThenSpawnsAtOnce) {
  const LengthCase c = GetParam();
  start({.snow = c.level});
  spawner_object->set_active(true);
  run(3);
  ASSERT_EQ(events_named("spawn").size(), 1u);

  touch(falling("Snowflake", "snow", {0.2f, 1}));
  const std::int64_t taken = pickup_frame();
  EXPECT_TRUE(sphere->SnowActive());
  EXPECT_TRUE(spawner->blo);
  EXPECT_EQ(sound->clip, "snow.wav");
  EXPECT_NE(game.world.find("snow effect"), nullptr);
  EXPECT_EQ(increments("Snowflake"), 1);
  engine::Object* wall = game.world.find("ice wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->parent(), nullptr) << "not one of the falling objects";
  EXPECT_EQ(wall->get<IceWall>()->blMain, block_main);
  auto* frost = wall->get<engine::ParticleSystem>();
  const float full_size = frost->def.start_size;

  run(c.full_frames + 59);
  EXPECT_EQ(events_named("spawn").size(), 1u) << "nothing is made while the wall stands";
  EXPECT_EQ(frost->def.start_size, 0.1f);
  EXPECT_EQ(frost->def.speed_min, 0.1f);
  EXPECT_EQ(frost->def.speed_max, 0.1f);
  EXPECT_NE(full_size, 0.1f);
  EXPECT_TRUE(sphere->SnowActive());
  run(1);
  const auto spawns = events_named("spawn");
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[1]["frame"], taken + c.full_frames + 60) << "one at once as the pause ends";
  EXPECT_FALSE(spawner->blo);
  EXPECT_FALSE(sphere->SnowActive());

  // The wall melts away over two more seconds; the spawner goes on at its pace meanwhile.
  run(119);
  EXPECT_NE(game.world.find("ice wall"), nullptr);
  run(1);
  EXPECT_EQ(game.world.find("ice wall"), nullptr);
  EXPECT_EQ(events_named("spawn").size(), 4u);  // at 0, 0.8 and 1.6 s after the pause

  EXPECT_EQ(power_up_frames("snow", "start"), std::vector<std::int64_t>{taken});
  EXPECT_EQ(power_up_frames("snow", "thinning"), std::vector<std::int64_t>{taken + c.full_frames});
  EXPECT_EQ(power_up_frames("snow", "end"), std::vector<std::int64_t>{taken + c.full_frames + 60});
}

INSTANTIATE_TEST_SUITE_P(Levels, SnowLength,
                         ::testing::Values(LengthCase{1, 1}, LengthCase{20, 600}));

struct AgainCase {
  const char* name;
  const char* tag;
  const char* kind;
  const char* clip;
  const char* achievement;
};

class SecondPickup : public Pickups, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(SecondPickup, ShowsSoundsAndCountsButNeitherRestartsNorLengthens) {
  const AgainCase c = GetParam();
  start({.star = 4, .snow = 4});  // 2 s whole, then 1 s thin
  touch(falling(c.name, c.tag));
  const std::int64_t taken = pickup_frame();
  run(89);
  touch(falling(c.name, c.tag, {1, 1}));  // halfway through
  EXPECT_EQ(sound->plays(), 2);
  EXPECT_EQ(sound->clip, c.clip);
  EXPECT_EQ(increments(c.achievement), 2);
  EXPECT_EQ(events_named("pickup").size(), 2u);
  EXPECT_EQ(game.world.find(c.name), nullptr) << "the second pickup is taken all the same";
  run(200);
  EXPECT_EQ(power_up_frames(c.kind, "start"), std::vector<std::int64_t>{taken});
  EXPECT_EQ(power_up_frames(c.kind, "end"), std::vector<std::int64_t>{taken + 180});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SecondPickup,
                         ::testing::Values(AgainCase{"Star", "star", "star", "star.wav", "Star"},
                                           AgainCase{"Snowflake", "snow", "snow", "snow.wav",
                                                     "Snowflake"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Pickups, ASnowflakeEndingJustAfterADeathLeavesTheSpawnerStopped) {
  start({.snow = 1});  // the pause ends 1 s after the pickup
  spawner_object->set_active(true);
  run(1);
  touch(falling("Snowflake", "snow"));
  run(47);
  touch(falling("Tombstone", "block", {0, 0.5f}));  // 0.8 s
  ASSERT_TRUE(sphere->detect);
  const std::size_t before = events_named("spawn").size();
  run(13);  // the snowflake's end, 0.2 s into the death, before everything freezes
  ASSERT_EQ(power_up_frames("snow", "end").size(), 1u);
  EXPECT_TRUE(spawner->blo);
  run(120);
  EXPECT_EQ(events_named("spawn").size(), before) << "nothing falls after the death";
}

// The ice wall on its own: what falls onto it rests there until it goes.
class IceWallHold : public ::testing::Test {
 protected:
  IceWallHold() {
    game.world.add_system(physics);
    game.world.services().provide(physics);
    block_main = &game.world.create_object("BlockMain");
    engine::Object& wall_object = game.world.create_object("IceWall");
    wall_object.set_local_position({0, 1.9f});
    wall = &wall_object.add<IceWall>();
    wall->blMain = block_main;
  }
  ~IceWallHold() override { game.world.remove_system(physics); }

  engine::Object& dropped(engine::Vec2 at, engine::Vec2 velocity, float gravity = 0.3f,
                          const char* tag = "block") {
    engine::Object& o = game.world.create_object("Falling", block_main);
    o.set_tag(tag);
    o.set_world_position(at);
    auto& body = o.add<engine::RigidBody>();
    body.gravity_scale = gravity;
    body.mass = 1;  // without colliders a body weighs nothing and gravity would not pull it
    game.run(1);
    body.set_velocity(velocity);
    return o;
  }

  engine::Physics physics;
  GameWorld game;
  engine::Object* block_main = nullptr;
  IceWall* wall = nullptr;
};

TEST_F(IceWallHold, HoldsWhatFallsOntoItAndLetsThroughWhatIsUnderOrRising) {
  const float line = 1.9f + wall->rest_height;
  engine::Object& slow = dropped({-1, 3.5f}, {0, -1});
  engine::Object& shot = dropped({1, 3.5f}, {0, -10}, 0);  // an arrow's speed
  engine::Object& under = dropped({0, 1.0f}, {0, -1});
  engine::Object& rising = dropped({0.5f, 1.6f}, {0, 3}, 0);  // a fireball shot upward
  engine::Object& coin = dropped({-0.5f, 3.5f}, {0, -1}, 0.3f, "coin");

  game.run(4 * kFps);
  EXPECT_NEAR(slow.world_position().y, line, 1e-4f);
  EXPECT_NEAR(shot.world_position().y, line, 1e-4f);
  EXPECT_NEAR(slow.world_position().x, -1, 1e-4f);
  EXPECT_LT(under.world_position().y, 0) << "what is below the wall falls on";
  EXPECT_GT(rising.world_position().y, 5) << "what rises passes through";
  EXPECT_LT(coin.world_position().y, 0) << "a pickup drifts through to the head";
  EXPECT_EQ(wall->held.size(), 2u);
}

TEST_F(IceWallHold, MeltingAwayItShattersWhatItHoldsAndThenHoldsNothing) {
  wall->shatter = [](engine::World& w) -> engine::Object& { return w.create_object("Shards"); };
  auto& bar = wall->object().add<engine::SpriteRenderer>();
  const engine::ObjectHandle resting(dropped({-1, 2.5f}, {0, -1}));
  engine::Object& frozen = dropped({1, 2.5f}, {0, -1});
  game.run(kFps);
  ASSERT_EQ(wall->held.size(), 2u);
  frozen.get<engine::RigidBody>()->set_type(engine::BodyType::Static);  // as after a death

  wall->melt(2.5f);
  game.run(75);
  EXPECT_NEAR(bar.tint.a, 255 * (0.25f + 0.75f * 0.5f), 2) << "half melted";
  EXPECT_TRUE(resting);
  game.run(75);
  EXPECT_TRUE(wall->melted);
  EXPECT_NEAR(bar.tint.a, 255 * 0.25f, 1) << "a faint trace stays until the wall goes";
  EXPECT_FALSE(resting) << "shattered with the wall";
  ASSERT_NE(game.world.find("Shards"), nullptr);
  EXPECT_NEAR(game.world.find("Shards")->world_position().x, -1, 1e-4f);
  EXPECT_TRUE(engine::ObjectHandle(frozen)) << "a frozen play area is left as it is";

  engine::Object& late = dropped({0, 2.5f}, {0, -1});
  game.run(kFps);
  EXPECT_LT(late.world_position().y, 1.9f) << "the melted wall holds nothing";
}

}  // namespace
}  // namespace po
