#pragma once

#include <memory>

#include "engine/Behaviour.h"

namespace po {

// A loaded (or loading) rewarded advertisement of the ad service.
class RewardedAd;

// The advertising controller: one object ("GoogleAds", tag Adds) made in the start scene that
// lives until the app ends. Besides the rewarded advertisements it carries the few values a
// run hands to the next scene load; other components read and write them directly, reaching
// the controller through GetAdds. Nothing here is stored, so a new launch starts them at zero.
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

  // Null until the rewarded advertisements are created, so none ever reports itself loaded.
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
};

}  // namespace po
