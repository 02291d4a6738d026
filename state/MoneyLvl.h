#pragma once

#include <map>

namespace po {

// The upgrade price table: `_money` at key L + 1 is the price of raising a power-up from
// level L. Key 1 is never charged (levels start at 1); key 21 (0) lets the price label be
// looked up at the maximum level. The table is const, so a lookup of a missing key can never
// add one: use find() or at().
class MoneyLvl {
 public:
  MoneyLvl() = delete;

  static const std::map<int, int> _money;
};

}  // namespace po
