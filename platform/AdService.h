#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/RewardedAd.h"

namespace po {

// The advertising service: it makes the rewarded advertisements and raises their events on the
// main thread during a frame. A game without one shows no advertisement: every handle stays
// empty and no offer that needs one is made.
class AdService {
 public:
  virtual ~AdService() = default;
  // Starts the service; `done` comes from a later frame once it is ready, and never when it
  // cannot start. Nothing needs to wait for it.
  virtual void Initialize(std::function<void()> done) = 0;
  // A new advertisement for `ad_unit_id`, not yet loading; never null.
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& ad_unit_id) = 0;
};

}  // namespace po
