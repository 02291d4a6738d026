#include "gameplay/ButRot.h"

#include <cassert>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/GetRezult.h"
#include "gameplay/RotatorCsr.h"
#include "platform/Platform.h"
#include "platform/RewardedAd.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/SceneIndex.h"

namespace po {

namespace {
// Half the screen width in whole pixels; a press exactly on it counts as the left half.
constexpr int kHalfWidth = static_cast<int>(engine::Input::kScreenWidth) / 2;
// The spawner's wave index from 20 s on: a shorter run gets no continue offer.
constexpr int kFirstOfferWave = 5;
}  // namespace

void ButRot::on_pointer_down() {
  // The sound plays on every press, also after the head's death.
  if (auto* sound = object().get<engine::AudioSource>())
    sound->play();

  if (butrteig) {
    end_of_run_choice();
    return;
  }

  assert(rotatorCsr && "ButRot needs its rotor");
  if (!rotatorCsr)
    return;

  // Each test reads the rotor's current state, and `pr` lets only the first that matches act,
  // so one press changes the direction exactly once. Steering also starts a stopped rotor;
  // a direction other than -1, 0 or +1 (which nothing writes) is only started, not changed.
  if (!pr && rotatorCsr->state == 0) {
    pr = true;
    const float x = world().input().pointer_position().x;
    rotatorCsr->steer(x <= static_cast<float>(kHalfWidth) ? -1 : 1);
    raise_move_event();
  }
  if (!pr && rotatorCsr->state == -1) {
    pr = true;
    rotatorCsr->steer(1);
    raise_move_event();
  }
  if (!pr && rotatorCsr->state == 1) {
    pr = true;
    rotatorCsr->steer(-1);
    raise_move_event();
  }
  if (!pr)
    rotatorCsr->steer(rotatorCsr->state);
  pr = false;
}

void ButRot::end_of_run_choice() {
  GoogleAdsInitialize* ads = GetAdds::Get(world());
  const bool ad_ready = ads && ads->rewardedAdCont && ads->rewardedAdCont->IsLoaded();
  const bool offer = ad_ready && !ads->rewardAdConSt && ads->lastWawe >= kFirstOfferWave;
  if (offer && contine) {
    ads->rewardAdConSt = true;
    world().emit("continue_offer");
    contine->set_active(true);
  } else {
    if (offer)
      debug_log(world()).write("ButRot: no continue panel in this scene; the run ends instead");
    if (ads) {
      ads->time = 0;
      ads->rewardAdConSt = false;
    }
    assert(getRezult && "ButRot needs the result saver");
    if (getRezult)
      getRezult->SaveRez();
    world().load_scene(kResultScene);
  }
  object().set_active(false);
}

void ButRot::raise_move_event() {
  // By index: a listener may add listeners.
  for (std::size_t i = 0; i < MoveEvent.size(); ++i) {
    if (MoveEvent[i])
      MoveEvent[i]();
  }
}

}  // namespace po
