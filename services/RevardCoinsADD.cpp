/*
 * Ties a button's visibility to the coins advertisement and starts its showing. Check and the
 * click both ask the controller afresh, because readiness can change between them; the payment
 * itself happens in the controller.
 */
#include "services/RevardCoinsADD.h"

#include <string>

#include "engine/Object.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/RewardedAd.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/Economic.h"

namespace po {

void RevardCoinsADD::on_started() {
  Check();
}

void RevardCoinsADD::on_became_active() {
  Check();
}

void RevardCoinsADD::Check() {
  if (coinText)
    coinText->text = "+" + std::to_string(Economic::adsCoins);
  const GoogleAdsInitialize* ads = GetAdds::Get(world());
  const bool ready = ads && ads->rewardedAdCoin && ads->rewardedAdCoin->IsLoaded();
  object().set_active(ready);
}

void RevardCoinsADD::ShowRewardedCoin() {
  GoogleAdsInitialize* ads = GetAdds::Get(world());
  if (!ads || !ads->rewardedAdCoin || !ads->rewardedAdCoin->IsLoaded()) {
    debug_log(world()).write("RevardCoinsADD: the coins advertisement is not ready; nothing shown");
    return;
  }
  // Set before Show, because the controller picks the reward by this value and another kind may
  // remain from an earlier showing.
  ads->rewardType = GoogleAdsInitialize::kCoinsReward;
  ads->rewardedAdCoin->Show();
}

}  // namespace po
