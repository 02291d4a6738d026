/*
 * Defines the three rewarded ad unit identifiers from macros supplied by the build.
 */
#include "services/AdsID.h"

namespace po {

const std::string AdsID::_REWARDEDADCONT_ID = PO_AD_UNIT_CONTINUE;
const std::string AdsID::_REWARDEDADCOIN_ID = PO_AD_UNIT_COINS;
const std::string AdsID::_REWARDEDADSPIN_ID = PO_AD_UNIT_SPIN;

}  // namespace po
