#include "state/MoneyLvl.h"

#include "state/Economic.h"

namespace po {

// Built from the economy constants so the two can never disagree.
const std::map<int, int> MoneyLvl::_money = {
    {1, Economic::lvl1},   {2, Economic::lvl2},   {3, Economic::lvl3},   {4, Economic::lvl4},
    {5, Economic::lvl5},   {6, Economic::lvl6},   {7, Economic::lvl7},   {8, Economic::lvl8},
    {9, Economic::lvl9},   {10, Economic::lvl10}, {11, Economic::lvl11}, {12, Economic::lvl12},
    {13, Economic::lvl13}, {14, Economic::lvl14}, {15, Economic::lvl15}, {16, Economic::lvl16},
    {17, Economic::lvl17}, {18, Economic::lvl18}, {19, Economic::lvl19}, {20, Economic::lvl20},
    {21, Economic::lvl21},
};

}  // namespace po
