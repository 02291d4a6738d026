#pragma once

namespace po {

// The scenes by the index the world loads them under. Every layer that loads a scene names it
// here; the scene assembly registers its builders under the same indices.
inline constexpr int kStartScene = 0;
inline constexpr int kPlayScene = 1;
// After a run: its time, the best time and the way back.
inline constexpr int kResultScene = 2;
// The upgrades shop: coins buy power-up levels.
inline constexpr int kShopScene = 3;
// The heads collection: the 27 heads, the three tiers on sale and the reveal.
inline constexpr int kHeadsScene = 4;
// The wheel of fortune: a free spin a day and re-spins paid by advertisements.
inline constexpr int kWheelScene = 5;
// The settings: volumes, screen shake, reduced flashing, reminders, the language.
inline constexpr int kSettingsScene = 6;
// The statistics of the finished runs.
inline constexpr int kStatsScene = 7;

}  // namespace po
