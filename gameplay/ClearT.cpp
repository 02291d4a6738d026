/*
 * Zeroes the carried time and makes the continue offer available again, provided the advertising
 * controller exists.
 */
#include "gameplay/ClearT.h"

#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"

namespace po {

void ClearT::Cl() {
  if (auto* ads = GetAdds::Get(world())) {
    ads->time = 0;
    ads->rewardAdConSt = false;
  }
}

}  // namespace po
