#include "services/GoogleAdsInitialize.h"

#include <charconv>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/GetRezult.h"
#include "platform/AdService.h"
#include "platform/DisplayMetrics.h"
#include "platform/Platform.h"
#include "rewards/WhellLogic.h"
#include "services/AdsID.h"
#include "services/RevardCoinsADD.h"
#include "state/AddMoney.h"
#include "state/DateText.h"
#include "state/Economic.h"
#include "state/HeadPrefs.h"
#include "state/SceneIndex.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The wave index the spawner writes from 180 s on.
constexpr int kLastBandWave = 1000;
constexpr int kLastBandSeconds = 180;
constexpr int kFirstWave = 4;
constexpr int kLastWave = 12;
constexpr int kBandSeconds = 20;

// The shortest decimal text of `value` ("1", "2.5").
std::string decimal(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

void GoogleAdsInitialize::on_created() {
  world().keep_single_instance(object());
}

void GoogleAdsInitialize::on_started() {
  // Every other reader of the store relies on the first values being there.
  CheckPrefs();
  start_advertising();
  world().set_display_density(GetDPI());
}

void GoogleAdsInitialize::GameOver() {
  world().load_scene(kPlayScene);
}

int GoogleAdsInitialize::resume_time(int wave, int time) {
  if (wave == kLastBandWave)
    return kLastBandSeconds;
  if (wave >= kFirstWave && wave <= kLastWave)
    return (wave - kFirstWave) * kBandSeconds;
  return time;
}

void GoogleAdsInitialize::start_advertising() {
  // A world without an ad service (a test's) offers no advertisement: the handles stay null.
  auto* service = world().services().find<AdService>();
  if (!service)
    return;
  // Nothing waits for the service to be ready: the advertisements load when they can.
  service->Initialize([] {});
  rewardedAdCont = CreateAndLoadRewardedAd(AdsID::_REWARDEDADCONT_ID);
  rewardedAdCoin = CreateAndLoadRewardedAd(AdsID::_REWARDEDADCOIN_ID);
  rewardedAdSpin = CreateAndLoadRewardedAd(AdsID::_REWARDEDADSPIN_ID);
}

std::shared_ptr<RewardedAd> GoogleAdsInitialize::CreateAndLoadRewardedAd(
    const std::string& adUnitId) {
  auto* service = world().services().find<AdService>();
  if (!service)
    return nullptr;
  std::shared_ptr<RewardedAd> ad = service->CreateRewardedAd(adUnitId);
  // The listeners find the controller through its object, so one that is gone hears nothing.
  auto self = [handle = engine::ObjectHandle(object())]() -> GoogleAdsInitialize* {
    engine::Object* o = handle.get();
    return o ? o->get<GoogleAdsInitialize>() : nullptr;
  };
  ad->Subscribe({
      .loaded =
          [self](RewardedAd& sender) {
            if (auto* c = self())
              c->HandleRewardedAdLoaded(sender);
          },
      // Not a handler: a failed load is only told, and the advertisement stays unready.
      .failed_to_load =
          [self](RewardedAd& sender, const std::string& message) {
            if (auto* c = self()) {
              debug_log(c->world())
                  .write("GoogleAdsInitialize: the " + std::string(c->kind_of(sender)) +
                         " advertisement did not load: " + message);
              c->tell(sender, "failed_load");
            }
          },
      .opening =
          [self](RewardedAd& sender) {
            if (auto* c = self())
              c->HandleRewardedAdOpening(sender);
          },
      .failed_to_show =
          [self](RewardedAd& sender, const std::string& message) {
            if (auto* c = self())
              c->HandleRewardedAdFailedToShow(sender, message);
          },
      .user_earned_reward =
          [self](RewardedAd& sender, const AdReward& reward) {
            if (auto* c = self())
              c->HandleUserEarnedReward(sender, reward);
          },
      .closed =
          [self](RewardedAd& sender) {
            if (auto* c = self())
              c->HandleRewardedAdClosed(sender);
          },
  });
  ad->Load();
  return ad;
}

void GoogleAdsInitialize::HandleRewardedAdLoaded(RewardedAd& sender) {
  debug_log(world()).write("HandleRewardedAdLoaded event received");
  tell(sender, "loaded");
}

void GoogleAdsInitialize::HandleRewardedAdOpening(RewardedAd& sender) {
  debug_log(world()).write("HandleRewardedAdOpening event received");
  tell(sender, "shown");
  if (auto* audio = world().services().find<engine::Audio>())
    audio->set_master_volume(0);
}

void GoogleAdsInitialize::HandleRewardedAdFailedToShow(RewardedAd& sender,
                                                       const std::string& message) {
  debug_log(world()).write("HandleRewardedAdFailedToShow event received with message: " + message);
  tell(sender, "failed_show");
  // The continue button hid the panel before asking for the advertisement: without this the
  // dead run would stay on screen with no panel and no button. It ends as a continue closed
  // early does.
  if (rewardType == kContinueReward && &sender == rewardedAdCont.get() &&
      world().find_first<GetRezult>()) {
    debug_log(world()).write(
        "GoogleAdsInitialize: the continue advertisement could not be shown; the run ends");
    onrevCont = false;
    end_run();
  }
}

void GoogleAdsInitialize::HandleUserEarnedReward(RewardedAd& sender, const AdReward& reward) {
  debug_log(world()).write("HandleRewardedAdRewarded event received for " + decimal(reward.amount) +
                           " " + reward.type);
  tell(sender, "rewarded");
  switch (rewardType) {
    case kSpinReward:
      if (auto* wheel = world().find_first<WhellLogic>()) {
        wheel->ReSpin();
        if (wheel->reSpinBut)
          wheel->reSpinBut->set_active(false);
      } else {
        debug_log(world()).write("GoogleAdsInitialize: no wheel to spin again in this scene");
      }
      break;
    case kCoinsReward:
      if (auto* wallet = world().find_first<AddMoney>()) {
        wallet->Add(Economic::adsCoins);
        paid_coins_ = true;
      } else {
        debug_log(world()).write("GoogleAdsInitialize: no wallet in this scene; coins not paid");
      }
      break;
    case kContinueReward:
      onrevCont = true;
      time = resume_time(lastWawe, time);
      break;
    default:
      break;
  }
}

void GoogleAdsInitialize::HandleRewardedAdClosed(RewardedAd& sender) {
  debug_log(world()).write("HandleRewardedAdClosed event received");
  tell(sender, "closed");
  apply_sound_switch();
  // Each advertisement is shown once: whatever the outcome, a fresh one starts loading.
  auto replace = [this](std::shared_ptr<RewardedAd>& ad, const std::string& id) {
    if (ad)
      ad->Destroy();
    ad = CreateAndLoadRewardedAd(id);
  };
  switch (rewardType) {
    case kSpinReward:
      replace(rewardedAdSpin, AdsID::_REWARDEDADSPIN_ID);
      if (auto* wheel = world().find_first<WhellLogic>(); wheel && wheel->reSpinBut)
        wheel->reSpinBut->set_active(false);
      break;
    case kCoinsReward:
      replace(rewardedAdCoin, AdsID::_REWARDEDADCOIN_ID);
      // The new advertisement is still loading, so every coins button hides itself.
      for (RevardCoinsADD* button : world().find_all<RevardCoinsADD>()) button->Check();
      // Heard now, as the "+100" starts to rise: the game stood still under the advertisement.
      if (auto* wallet = world().find_first<AddMoney>(); paid_coins_ && wallet && wallet->coinSound)
        wallet->coinSound->play();
      paid_coins_ = false;
      break;
    case kContinueReward:
      replace(rewardedAdCont, AdsID::_REWARDEDADCONT_ID);
      if (onrevCont) {
        onrevCont = false;
        world().load_scene(kPlayScene);
      } else {
        end_run();
      }
      break;
    default:
      break;
  }
}

const char* GoogleAdsInitialize::kind_of(const RewardedAd& sender) const {
  if (&sender == rewardedAdCont.get())
    return "continue";
  if (&sender == rewardedAdCoin.get())
    return "coins";
  if (&sender == rewardedAdSpin.get())
    return "spin";
  return "unknown";
}

void GoogleAdsInitialize::tell(const RewardedAd& sender, const char* stage) {
  world().emit("ad", {{"kind", kind_of(sender)}, {"stage", stage}});
}

void GoogleAdsInitialize::apply_sound_switch() {
  auto* audio = world().services().find<engine::Audio>();
  if (!audio)
    return;
  const std::string sound = prefs(world()).get_string(name_of(TagsPrefs::sound));
  if (sound == "on")
    audio->set_master_volume(1);
  if (sound == "off")
    audio->set_master_volume(0);
}

void GoogleAdsInitialize::end_run() {
  time = 0;
  // Stores the result and clears `rewardAdConSt`.
  if (auto* result = world().find_first<GetRezult>())
    result->SaveRez();
  else
    debug_log(world()).write("GoogleAdsInitialize: no result to store in this scene");
  world().load_scene(kResultScene);
}

void GoogleAdsInitialize::CheckPrefs() {
  PreferenceStore& store = prefs(world());
  auto absent = [&store](TagsPrefs key) { return !store.has_key(name_of(key)); };

  if (absent(TagsPrefs::vibr))
    store.set_string(name_of(TagsPrefs::vibr), "on");
  if (absent(TagsPrefs::sound))
    store.set_string(name_of(TagsPrefs::sound), "on");

  // Applied at every launch; a switch text other than "on" or "off" leaves the volume alone.
  apply_sound_switch();

  if (absent(TagsPrefs::data))
    store.set_string(name_of(TagsPrefs::data), DateText::kZeroDate);
  if (absent(TagsPrefs::starlvl))
    store.set_int(name_of(TagsPrefs::starlvl), 1);
  if (absent(TagsPrefs::snowlvl))
    store.set_int(name_of(TagsPrefs::snowlvl), 1);
  if (absent(TagsPrefs::bomblvl))
    store.set_int(name_of(TagsPrefs::bomblvl), 1);
  if (absent(TagsPrefs::head_status)) {
    store.set_string(name_of(TagsPrefs::head_status), HeadPrefs::kFirstValue);
  }
  if (absent(TagsPrefs::chHead))
    store.set_int(name_of(TagsPrefs::chHead), 0);
  if (absent(TagsPrefs::firstStart))
    store.set_int(name_of(TagsPrefs::firstStart), 1);
}

float GoogleAdsInitialize::GetDPI() const {
  const auto* metrics = world().services().find<DisplayMetrics>();
  return metrics ? metrics->dpi() : 0.0f;
}

}  // namespace po
