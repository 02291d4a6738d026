#pragma once

namespace po {

// What follows the coin balance besides the wallet's own label: the upgrades panel's buttons.
// After every gain and every spending, AddMoney looks for the object named "procach" and calls
// these, in this order, on each of its behaviours that implements them; a scene without that
// object, or whose object has no follower, skips the step.
class BalanceFollower {
 public:
  virtual ~BalanceFollower() = default;
  // Shows the stored levels again.
  virtual void setLvl() = 0;
  // Makes the buy buttons follow the new balance.
  virtual void checkMoney() = 0;
};

}  // namespace po
