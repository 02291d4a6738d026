/*
 * Keeps each advertisement it makes so that a test can end the loads when it likes, and turns a
 * showing into the calls that `outcome` selects, with the reward always given before the close.
 */
#include "platform/ScriptedAdService.h"

namespace po {

std::shared_ptr<RewardedAd> ScriptedAdService::CreateRewardedAd(const std::string& ad_unit_id) {
  auto ad = std::make_shared<LocalRewardedAd>(*this, ad_unit_id);
  ads_.push_back(ad);
  return ad;
}

void ScriptedAdService::finish_loads(bool fail) {
  for (const auto& ad : ads_) {
    if (fail)
      ad->fail_load("no fill");
    else
      ad->complete_load();
  }
}

void ScriptedAdService::finish_showing(bool watched) {
  if (auto ad = showing_.lock()) {
    if (watched)
      ad->earn(reward);
    ad->close();
  }
}

void ScriptedAdService::on_load(LocalRewardedAd&) {
  // Loading until the test ends it.
}

void ScriptedAdService::on_show(LocalRewardedAd& ad) {
  ++shows;
  switch (outcome) {
    case Outcome::kWatched:
      ad.open();
      ad.earn(reward);
      ad.close();
      break;
    case Outcome::kClosedEarly:
      ad.open();
      ad.close();
      break;
    case Outcome::kFailsToShow:
      ad.fail_show(show_failure);
      break;
    case Outcome::kStaysOpen:
      ad.open();
      // Held weakly; finish_showing does nothing when no showing was ever left open.
      showing_ = ad.shared_from_this();
      break;
  }
}

}  // namespace po
