#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/HouseAdMode.h"
#include "platform/HouseAdScreen.h"
#include "platform/LocalAdService.h"

namespace engine {
class World;
}

namespace po {

// The game's own advertising service: its advertisements promote the game itself (the heads
// still to win) on a full-screen HouseAdScreen over whatever scene shows one. It keeps the
// contract of an advertising SDK:
// - An advertisement is loaded only once its load has completed, a fixed stretch of game time
//   after Load() (the frame never waits for it, and a headless run comes out the same each
//   time).
// - A showing opens the screen and holds the game under it (World::set_held), as a phone holds
//   an app under a full-screen advertisement, so nothing under it moves on by itself (the
//   continue panel's countdown waits). The reward is earned when the countdown ends; the
//   screen then closes by itself a moment later. AdClose (or the back key) closes it at any
//   time; before the countdown ends that earns nothing. The game is let go as the close is
//   delivered.
// - For one showing the reward comes before the close, and every event is raised from the
//   world's input phase (LocalAdService).
class HouseAdService final : public LocalAdService {
 public:
  static constexpr double kLoadSeconds = 1.0;
  static constexpr double kSlowLoadSeconds = 6.0;
  static constexpr double kCountdownSeconds = 5.0;
  // From the reward to the screen closing by itself: long enough to see "Reward earned!",
  // short enough that nobody has to close a screen that has nothing more to give.
  static constexpr double kEarnedSeconds = 1.5;

  HouseAdService(engine::World& world, DebugLog& log, HouseAdMode mode);

  // Where the screen's promotion comes from; without one it promotes the game alone.
  void set_promotion(std::function<HouseAdPromotion()> promotion) {
    promotion_ = std::move(promotion);
  }
  // Whether an advertisement shows now.
  bool showing() const { return showing_ != nullptr; }

 private:
  void on_load(LocalRewardedAd& ad) override;
  void on_show(LocalRewardedAd& ad) override;
  void advance(engine::World& world) override;
  // Ends the showing: the screen goes, the close is queued, and the game is let go when that
  // close is delivered.
  void close_showing();

  engine::World& world_;
  DebugLog& log_;
  HouseAdMode mode_;
  std::function<HouseAdPromotion()> promotion_;
  // The service's own time: the game's steps, counted also while the game is held.
  double now_ = 0;
  struct Loading {
    std::weak_ptr<LocalRewardedAd> ad;
    double due = 0;
  };
  std::vector<Loading> loading_;
  // The showing, while there is one.
  std::shared_ptr<LocalRewardedAd> showing_;
  std::optional<HouseAdScreen> screen_;
  double shown_at_ = 0;
  std::optional<double> earned_at_;
};

}  // namespace po
