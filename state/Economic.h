#pragma once

namespace po {

// The economy's numbers in one place. Several share a value (the coin-pickup and trail-bonus
// bounds, for one), which a scoped enumeration would not make plain to use, so they are named
// integer constants.
namespace Economic {

// Highest power-up level.
inline constexpr int maxLevel = 20;

// Price of reaching level N; lvl21 exists only so the maximum level still has a price label.
inline constexpr int lvl1 = 50;
inline constexpr int lvl2 = 100;
inline constexpr int lvl3 = 150;
inline constexpr int lvl4 = 200;
inline constexpr int lvl5 = 250;
inline constexpr int lvl6 = 300;
inline constexpr int lvl7 = 400;
inline constexpr int lvl8 = 500;
inline constexpr int lvl9 = 600;
inline constexpr int lvl10 = 700;
inline constexpr int lvl11 = 900;
inline constexpr int lvl12 = 1100;
inline constexpr int lvl13 = 1300;
inline constexpr int lvl14 = 1500;
inline constexpr int lvl15 = 1800;
inline constexpr int lvl16 = 2200;
inline constexpr int lvl17 = 2600;
inline constexpr int lvl18 = 3000;
inline constexpr int lvl19 = 3400;
inline constexpr int lvl20 = 4000;
inline constexpr int lvl21 = 0;

// Coins paid by the timed gift.
inline constexpr int giftCoins = 150;

// Random payout of a coin pickup before doubling: from takeCoin1 (included) to takeCoin2
// (excluded).
inline constexpr int takeCoin1 = 5;
inline constexpr int takeCoin2 = 10;

// The same bounds for the full-circle trail bonus.
inline constexpr int addSpinCoins1 = 5;
inline constexpr int addSpinCoins2 = 10;

// Coins paid by a watched coins advertisement.
inline constexpr int adsCoins = 100;

// The ten prizes of the wheel of fortune.
inline constexpr int sw1 = 2;
inline constexpr int sw2 = 4;
inline constexpr int sw3 = 6;
inline constexpr int sw4 = 8;
inline constexpr int sw5 = 10;
inline constexpr int sw6 = 12;
inline constexpr int sw7 = 20;
inline constexpr int sw8 = 40;
inline constexpr int sw9 = 60;
inline constexpr int sw10 = 500;

// Price of a random head from the first, second and third tier of the head shop.
inline constexpr int price1 = 250;
inline constexpr int price2 = 500;
inline constexpr int price3 = 750;

}  // namespace Economic
}  // namespace po
