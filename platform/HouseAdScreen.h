#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UiGroup.h"
#include "engine/World.h"

namespace po {

// What the house advertisement promotes: the game itself, with the heads the player can still
// win. Given by the game (the app asks the scenes), since the platform knows nothing of heads.
struct HouseAdPromotion {
  int heads_to_win = 0;
  // A few of the locked heads' sprites, shown as silhouettes.
  std::vector<std::string> locked_head_sprites;
};

inline constexpr std::string_view kHouseAdName = "HouseAd";
inline constexpr std::string_view kAdCloseName = "AdClose";
// Above every scene's UI and the game service's screens: the advertisement covers it all.
inline constexpr int kHouseAdOrder = 1500;

// The full-screen house advertisement, made of UI objects in the current scene under one root
// named "HouseAd": the sky, the game's name and its pumpkin, "N heads still to win" over a row
// of locked heads, a call to play, a bar with the seconds to the reward, and the close button
// "AdClose" (there from the start). An opaque veil takes every press the button does not.
class HouseAdScreen {
 public:
  // Builds it; `on_close` runs when AdClose is pressed.
  HouseAdScreen(engine::World& world, const HouseAdPromotion& promotion,
                std::function<void()> on_close);
  // False once its objects are gone (closed, or taken away by a scene load).
  bool open() const { return static_cast<bool>(root_); }
  // The bar and its words: `left` seconds of `total` to the reward.
  void show_countdown(double left, double total);
  // The reward is earned: a full golden bar and "Reward earned!".
  void show_earned();
  // `seconds` after it opened: over its first moment the night closes over the game, then the
  // advertisement shows on it (the game under it and the advertisement are never both drawn,
  // which would hold both screens' pictures at once); the pumpkin beats and the rays behind it
  // breathe.
  void animate(double seconds);
  // Destroys its objects.
  void close();

 private:
  engine::World& world_;
  engine::ObjectHandle root_;
  engine::ObjectHandle fill_;
  engine::ObjectHandle words_;
  engine::ObjectHandle head_;
  engine::ObjectHandle rays_;
  // The night behind everything, then everything on it but the rays (which breathe by
  // themselves, as far as `shown_` lets them), faded in as it opens.
  engine::UiGroup night_;
  engine::UiGroup intro_;
  float shown_ = 0;
  bool intro_done_ = false;
  int shown_seconds_ = -1;
};

}  // namespace po
