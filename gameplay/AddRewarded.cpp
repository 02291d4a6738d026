#include "gameplay/AddRewarded.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/RewardedAd.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"

namespace po {

namespace {
constexpr int kContinueReward = 0;
constexpr int kCoinsReward = 1;
}  // namespace

void AddRewarded::ShowRewardedCont() {
  auto* ads = GetAdds::Get(world());
  if (!ads || !ads->rewardedAdCont || !ads->rewardedAdCont->IsLoaded()) {
    // Hiding the panel now would leave the dead run with no way on; its countdown still ends
    // the run.
    debug_log(world()).write(
        "AddRewarded: the continue advertisement is not ready; the panel stays and counts down");
    return;
  }
  if (contine)
    contine->set_active(false);
  ads->rewardType = kContinueReward;
  ads->rewardedAdCont->Show();
}

void AddRewarded::ShowRewardedCoin() {
  auto* ads = GetAdds::Get(world());
  if (!ads || !ads->rewardedAdCoin || !ads->rewardedAdCoin->IsLoaded()) {
    debug_log(world()).write("AddRewarded: the coins advertisement is not ready; nothing shown");
    return;
  }
  ads->rewardType = kCoinsReward;
  ads->rewardedAdCoin->Show();
}

}  // namespace po
