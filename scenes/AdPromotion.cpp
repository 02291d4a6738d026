/*
 * Reads the stored head preferences afresh on each call, counting a 0 as locked.
 */
#include "scenes/AdPromotion.h"

#include <string>
#include <vector>

#include "scenes/HeadCatalogue.h"
#include "state/HeadPrefs.h"

namespace po::scenes {

namespace {
constexpr int kShownHeads = 5;
}  // namespace

HouseAdPromotion house_ad_promotion(engine::World& world) {
  const std::vector<std::string> sprites = head_sprites();
  std::vector<int> locked;
  for (int i = 0; i < HeadPrefs::kHeadCount; ++i) {
    if (HeadPrefs::GetPrefs(world, i) == 0)
      locked.push_back(i);
  }
  HouseAdPromotion promotion;
  promotion.heads_to_win = static_cast<int>(locked.size());
  const int count = static_cast<int>(locked.size());
  const int shown = count < kShownHeads ? count : kShownHeads;
  // With 12 locked heads, k * 11 / 4 gives positions 0, 2, 5, 8 and 11. A single one takes
  // position 0, as shown - 1 would divide by zero.
  for (int k = 0; k < shown; ++k) {
    // Evenly over the locked heads, the first and the last included.
    const int at = shown == 1 ? 0 : k * (count - 1) / (shown - 1);
    const auto head = static_cast<std::size_t>(locked[static_cast<std::size_t>(at)]);
    // A head without a sprite is skipped here but still counts in heads_to_win.
    if (head < sprites.size())
      promotion.locked_head_sprites.push_back(sprites[head]);
  }
  return promotion;
}

}  // namespace po::scenes
