#pragma once

#include <string>

namespace po {

// The ad unit identifiers of the three rewarded advertisements (continue, coins, re-spin), as
// the advertising service issued them for the game. They are build settings
// (cmake/BuildSettings.cmake: PO_AD_UNIT_CONTINUE, PO_AD_UNIT_COINS, PO_AD_UNIT_SPIN), compiled
// in and set before anything reads them.
class AdsID {
 public:
  AdsID() = delete;

  static const std::string _REWARDEDADCONT_ID;
  static const std::string _REWARDEDADCOIN_ID;
  static const std::string _REWARDEDADSPIN_ID;
};

}  // namespace po
