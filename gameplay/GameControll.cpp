#include "gameplay/GameControll.h"

#include <cassert>
#include <string_view>

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/DestroObj.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "platform/Platform.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/PhysicsLayer.h"
#include "state/TagsEnum.h"

namespace po {

namespace {
// Template indices of the pickups, then of the first and last wave's hazards.
constexpr int kCoin = 0;
constexpr int kBomb = 1;
constexpr int kStar = 2;
constexpr int kSnow = 3;
constexpr int kFirstWave = 4;
constexpr int kLastWave = 12;
// Each scripted wave lasts this many seconds; past the last one the waves are drawn at random.
constexpr int kWaveSeconds = 20;
constexpr int kRandomWavesFrom = 180;
// What the continue offer reads for a run that has outlived the scripted waves.
constexpr int kPastLastWave = 1000;
// One step in ten (a draw 0..99 of at most this) offers a pickup.
constexpr int kPickupChance = 9;
constexpr int kLaneCount = 5;
constexpr engine::Vec2 kStartVelocity{0, -1};
}  // namespace

GameControll::GameControll()
    : startPositions{{-1.54f, 6}, {-0.77f, 6}, {0, 6}, {0.77f, 6}, {1.54f, 6}} {}

void GameControll::on_created() {
  const auto music = world().find_all_with_tag(name_of(TagsEnum::MenuMusic));
  if (music.empty())
    return;
  if (auto* source = music.front()->get<engine::AudioSource>())
    source->stop();
}

void GameControll::on_started() {
  assert(timerScr && blockMain && "the spawner is wired in scene assembly");
  if (auto* ads = GetAdds::Get(world())) {
    timerScr->seconds = ads->time;
  } else {
    debug_log(world()).write(
        "GameControll: no advertising controller; the run starts at the timer's own seconds and "
        "the wave is not recorded");
  }
  Spawn();
}

void GameControll::Spawn() {
  // The first step runs inside start_sequence, and may already clear `spblock` when `blo` is
  // set; the id returned is then 0 as well.
  spblock = start_sequence(SpawnBlock());
}

engine::Sequence GameControll::SpawnBlock() {
  for (;;) {
    if (blo) {
      spblock = 0;
      co_return;
    }
    const int x = SelectEnemyIndex();
    SaveLastWave(x);
    const engine::Object& made = CreateEnemy(SelectBuffIndex(x));
    if (world().events_enabled()) {
      // `oldPos` now holds the lane the object was given.
      world().emit("spawn", {{"template", made.name()},
                             {"lane", oldPos},
                             {"wave", x},
                             {"seconds", timerScr->seconds}});
    }
    co_await engine::wait_seconds(resp_time);
  }
}

int GameControll::SelectEnemyIndex() {
  const int drawn = world().random().range(kFirstWave, kLastWave);
  const int seconds = timerScr->seconds;
  if (seconds >= kRandomWavesFrom)
    return drawn;
  return kFirstWave + (seconds < 0 ? 0 : seconds / kWaveSeconds);
}

void GameControll::SaveLastWave(int x) {
  auto* ads = GetAdds::Get(world());
  if (!ads)
    return;
  ads->lastWawe = timerScr->seconds < kRandomWavesFrom ? x : kPastLastWave;
}

int GameControll::SelectBuffIndex(int x) {
  engine::Random& random = world().random();
  if (random.range(0, 99) > kPickupChance)
    return x;

  int result = random.range(kCoin, kSnow);
  std::string_view tag;
  if (result == kBomb)
    tag = name_of(TagsEnum::bomb);
  if (result == kStar)
    tag = name_of(TagsEnum::star);
  if (result == kSnow)
    tag = name_of(TagsEnum::snow);
  // Only one pickup of a kind falls at a time; coins are never compared, so any number may.
  if (!tag.empty()) {
    for (const engine::Object* child : blockMain->children()) {
      if (child->tag() == tag) {
        result = kCoin;
        break;
      }
    }
  }
  // Nor is one offered while its own power-up runs.
  if (sphereScr) {
    if ((result == kBomb && sphereScr->BombActive()) ||
        (result == kStar && sphereScr->StarActive()) ||
        (result == kSnow && sphereScr->SnowActive()))
      result = kCoin;
  }
  return result;
}

engine::Object& GameControll::CreateEnemy(int x) {
  assert(x >= 0 && x < static_cast<int>(enemys.size()) && "the spawner needs all 13 templates");
  engine::Object& made = world().instantiate(enemys[static_cast<std::size_t>(x)]);
  made.set_layer(kFallingLayer);
  made.set_parent(blockMain, /*keep_world=*/true);
  const int lane = SpawnPositionIndex();
  made.set_world_position(startPositions[static_cast<std::size_t>(lane)]);
  made.add<DestroObj>();
  auto* body = made.get<engine::RigidBody>();
  assert(body && "every falling object's template carries a RigidBody");
  if (body)
    body->set_velocity(kStartVelocity);
  return made;
}

int GameControll::SpawnPositionIndex() {
  int lane = oldPos;
  while (lane == oldPos) lane = world().random().range(0, kLaneCount - 1);
  oldPos = lane;
  return lane;
}

}  // namespace po
