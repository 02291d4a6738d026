#include "shell/AttractMode.h"

#include <utility>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/UiModal.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/NotificationsControl.h"
#include "services/PlayGames.h"
#include "state/SceneIndex.h"

namespace po {

namespace {

// The play scene's objects a player would press; the pilot steers through the keys instead,
// and after the death the round button would lead on to the continue offer and the result.
// The back key leaves with the demo's own ending.
// The wallet's bar goes too: the demo's pickups pay into its scratch store, and a balance
// counting up would tell a watching player the demo earns coins.
constexpr const char* kHiddenInDemo[] = {"ButRot",    "ButScrLeft", "ButScrRight",
                                         "StartHint", "BackKey",    "AddMoney"};

}  // namespace

AttractMode::Watch::~Watch() {
  if (world_)
    world_->remove_system(*this);
}

void AttractMode::Watch::attach(engine::World& world) {
  world_ = &world;
  world.add_system(*this);
}

AttractMode::AttractMode() : watch_(*this) {}

AttractMode::~AttractMode() {
  if (world_ && phase_ != Phase::kIdle)
    give_services_back(*world_);
}

void AttractMode::on_created() {
  world_ = &world();
  watch_.attach(world());
  idle_since_ = world().time();
}

void AttractMode::watch_input(engine::World& world) {
  switch (phase_) {
    case Phase::kIdle: {
      const bool waiting = world.current_scene() == kStartScene && idle_seconds > 0 &&
                           !holds_anything(world) && !world.find_first<engine::UiModal>();
      if (!waiting) {
        idle_since_ = world.time();
      } else if (world.time() - idle_since_ >= idle_seconds - 1e-6) {
        start_demo(world);
      }
      return;
    }
    case Phase::kPlaying:
      if (player_acted(world) || world.current_scene() != kPlayScene) {
        end_demo(world);
        return;
      }
      if (pilot_->hit()) {
        if (hit_at_ < 0)
          hit_at_ = world.time();
        if (world.time() - hit_at_ >= after_death_seconds - 1e-6)
          end_demo(world);
        return;
      }
      pilot_->input_phase(world);
      return;
    case Phase::kStarting:
    case Phase::kEnding:
      return;
  }
}

void AttractMode::settle(engine::World& world) {
  if (phase_ == Phase::kStarting && world.current_scene() == kPlayScene) {
    phase_ = Phase::kPlaying;
    for (const char* name : kHiddenInDemo) {
      if (engine::Object* o = world.find(name))
        o->set_active(false);
    }
    if (dress_demo)
      dress_demo(world);
  } else if (phase_ == Phase::kEnding && world.current_scene() == kStartScene) {
    // A start scene without its kit call; the building step below is the usual way.
    finish_ending(world);
  }
}

void AttractMode::start_scene_building(engine::World& world) {
  if (phase_ == Phase::kEnding)
    finish_ending(world);
}

void AttractMode::finish_ending(engine::World& world) {
  // The demo's objects are gone with its scene: from here on, writes are the player's.
  unseal(world);
  phase_ = Phase::kIdle;
  idle_since_ = world.time();
  world.emit("demo", {{"state", "end"}});
}

void AttractMode::start_demo(engine::World& world) {
  seal(world);
  pilot_.emplace(pilot_def);
  hit_at_ = -1;
  phase_ = Phase::kStarting;
  world.emit("demo", {{"state", "start"}});
  world.load_scene(kPlayScene);
}

void AttractMode::end_demo(engine::World& world) {
  phase_ = Phase::kEnding;
  world.load_scene(kStartScene);
}

void AttractMode::seal(engine::World& world) {
  engine::Services& services = world.services();
  sealed_ = {};
  sealed_.store = services.find<PreferenceStore>();
  if (sealed_.store) {
    scratch_.emplace(*sealed_.store);
    services.provide<PreferenceStore>(*scratch_);
  }
  sealed_.vibration = services.find<Vibration>();
  if (sealed_.vibration)
    services.provide<Vibration>(no_vibration_);
  // The two look their platforms up once, when they start: without them they post nothing.
  if (auto* play_games = world.find_first<PlayGames>())
    sealed_.game_services = std::exchange(play_games->platform, nullptr);
  if (auto* reminders = world.find_first<NotificationsControl>())
    sealed_.reminders = std::exchange(reminders->platform, nullptr);
  if (GoogleAdsInitialize* ads = GetAdds::Get(world)) {
    sealed_.time = ads->time;
    sealed_.last_wave = ads->lastWawe;
    sealed_.ad_count = ads->interadscount;
    sealed_.continue_reward = ads->rewardAdConSt;
    sealed_.reward_type = ads->rewardType;
    // A demo is a fresh run from the first wave.
    ads->time = 0;
  }
}

void AttractMode::give_services_back(engine::World& world) {
  engine::Services& services = world.services();
  if (sealed_.store)
    services.provide<PreferenceStore>(*sealed_.store);
  scratch_.reset();
  if (sealed_.vibration)
    services.provide<Vibration>(*sealed_.vibration);
}

void AttractMode::unseal(engine::World& world) {
  give_services_back(world);
  if (auto* play_games = world.find_first<PlayGames>())
    play_games->platform = sealed_.game_services;
  if (auto* reminders = world.find_first<NotificationsControl>())
    reminders->platform = sealed_.reminders;
  if (GoogleAdsInitialize* ads = GetAdds::Get(world)) {
    ads->time = sealed_.time;
    ads->lastWawe = sealed_.last_wave;
    ads->interadscount = sealed_.ad_count;
    ads->rewardAdConSt = sealed_.continue_reward;
    ads->rewardType = sealed_.reward_type;
  }
  pilot_.reset();
}

bool AttractMode::player_acted(const engine::World& world) {
  const engine::Input& input = world.input();
  for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
    if (input.key_went_down(static_cast<engine::Key>(k)))
      return true;
  }
  if (input.pointer_went_down())
    return true;
  for (const engine::Touch& t : input.touches()) {
    if (t.phase == engine::TouchPhase::Began)
      return true;
  }
  return false;
}

bool AttractMode::holds_anything(const engine::World& world) {
  const engine::Input& input = world.input();
  if (player_acted(world) || input.pointer_held() || !input.touches().empty())
    return true;
  for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
    if (input.key_held(static_cast<engine::Key>(k)))
      return true;
  }
  return false;
}

}  // namespace po
