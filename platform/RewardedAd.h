#pragma once

namespace po {

// One rewarded advertisement of the ad service. Its outcome (reward earned, closed) comes back
// to the advertising controller through the service's callbacks, never through this handle.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  // True only once its load has completed; an advertisement that is not loaded is never shown.
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

}  // namespace po
