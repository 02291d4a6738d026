#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/LocalAdService.h"

namespace po {

// An ad service for tests, driven by the test: loads end when the test says (finish_loads), and
// a showing goes the way `outcome` says, its events queued at once and delivered by the next
// frame (add it to the world as a system) or by deliver().
class ScriptedAdService final : public LocalAdService {
 public:
  enum class Outcome {
    kWatched,      // opening, the reward, the close
    kClosedEarly,  // opening, the close
    kFailsToShow,  // the failure to show, with `show_failure`
    kStaysOpen,    // opening only; the test ends it with finish_showing()
  };

  // Every advertisement made so far, oldest first.
  const std::vector<std::shared_ptr<LocalRewardedAd>>& ads() const { return ads_; }
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& ad_unit_id) override;

  // Ends the load of every advertisement still loading, as loaded (or failed when `fail`).
  void finish_loads(bool fail = false);
  // Ends the showing that kStaysOpen left open: watched to the end or closed early.
  void finish_showing(bool watched);

  Outcome outcome = Outcome::kWatched;
  std::string show_failure = "no fill";
  AdReward reward{"Reward", 1};
  int shows = 0;

 private:
  void on_load(LocalRewardedAd& ad) override;
  void on_show(LocalRewardedAd& ad) override;

  std::vector<std::shared_ptr<LocalRewardedAd>> ads_;
  std::weak_ptr<LocalRewardedAd> showing_;
};

}  // namespace po
