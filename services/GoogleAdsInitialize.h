#pragma once

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "platform/RewardedAd.h"

namespace po {

// The advertising controller: one object ("GoogleAds", tag Adds) made in the start scene that
// lives until the app ends. Besides the rewarded advertisements it carries the few values a
// run hands to the next scene load; other components read and write them directly, reaching
// the controller through GetAdds. Nothing here is stored, so a new launch starts them at zero.
//
// It keeps one rewarded advertisement of each kind (continue, coins, re-spin) loading or
// loaded, pays the reward of the one watched (decided by `rewardType`, which every show routine
// sets first), and replaces each one after its showing closes. Every handler also tells the
// event log (`ad`, with the kind of the sending advertisement and the stage).
class GoogleAdsInitialize : public engine::Behaviour {
 public:
  // The single-instance rule: a copy that comes with a later load of the start scene destroys
  // itself, so the first controller and its carried values stay.
  void on_created() override;
  // First thing the game's own code does at launch: first-start initialisation of the store,
  // the rewarded advertisements, the display-density factor.
  void on_started() override;

  // Loads the play scene.
  void GameOver();

  // Reward kinds, the values of `rewardType`.
  static constexpr int kContinueReward = 0;
  static constexpr int kCoinsReward = 1;
  static constexpr int kSpinReward = 2;
  // Survival time at which a continued run starts, from the wave of the dead run's last spawn:
  // the first second of its 20-second band (4 → 0 ... 12 → 160, 1000 → 180); any other wave
  // leaves `time` as it was.
  static int resume_time(int wave, int time);

  // Creates an advertisement of the world's ad service for `adUnitId`, subscribes the five
  // handlers and starts its load; the handle comes back at once, still loading. Null without an
  // ad service.
  std::shared_ptr<RewardedAd> CreateAndLoadRewardedAd(const std::string& adUnitId);
  void HandleRewardedAdLoaded(RewardedAd& sender);
  // The advertisement covers the game: the master volume goes to 0.
  void HandleRewardedAdOpening(RewardedAd& sender);
  // Logged; for a continue (its panel is hidden by then) the run ends as when the player
  // closes the advertisement early, so the player is never left without a way on.
  void HandleRewardedAdFailedToShow(RewardedAd& sender, const std::string& message);
  // Pays by `rewardType`: the re-spin, 100 coins, or the continue's resume time.
  void HandleUserEarnedReward(RewardedAd& sender, const AdReward& reward);
  // Master volume back from the sound switch; replaces the advertisement that closed; after a
  // continue, the play scene (reward earned) or the stored result and the after-run scene.
  void HandleRewardedAdClosed(RewardedAd& sender);

  // Null until the rewarded advertisements are created at start (and for good without an ad
  // service), so none ever reports itself loaded.
  std::shared_ptr<RewardedAd> rewardedAdCont;
  // The continue offer was made in the current run; a continued run gets no second offer.
  bool rewardAdConSt = false;
  std::shared_ptr<RewardedAd> rewardedAdCoin;
  std::shared_ptr<RewardedAd> rewardedAdSpin;
  // Reward kind of the advertisement being shown: 0 continue, 1 coins, 2 re-spin.
  int rewardType = 0;

 private:
  // The player earned the continue reward during the current showing.
  bool onrevCont = false;
  // The current coins showing paid its coins: the wallet's chime sounds again at the close,
  // since the payment itself came while the advertisement held the volume at 0.
  bool paid_coins_ = false;

 public:
  // Whole seconds at which the next load of the play scene starts its timer (0: fresh run).
  int time = 0;
  // Wave index of the latest spawn.
  int lastWawe = 0;
  // Presses of the play button since the app started.
  int interadscount = 0;

 private:
  // Gives every key its first value if it has none, and applies the stored sound switch.
  // Only absent keys are written, so it changes nothing after the first launch.
  void CheckPrefs();
  // Dots per inch of the display; 0 when the platform cannot tell.
  float GetDPI() const;
  // Step 2 of the start: the ad service and the three advertisements.
  void start_advertising();
  // "continue", "coins" or "spin" by which handle `sender` is; "unknown" for none of them.
  const char* kind_of(const RewardedAd& sender) const;
  void tell(const RewardedAd& sender, const char* stage);
  // Master volume from the sound switch: 1 for "on", 0 for "off", unchanged otherwise.
  void apply_sound_switch();
  // The continue is over without one: `time` 0, the result stored, the after-run scene.
  void end_run();
};

}  // namespace po
