#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// The buttons that start a rewarded advertisement after a death: the continue button on the
// continue panel, and the coins button. The controller pays the reward when the advertisement
// reports it (and, for a continue, loads the scene the player goes on in).
class AddRewarded : public engine::Behaviour {
 public:
  // Hides the panel (ending its countdown) and shows the continue advertisement. An
  // advertisement that is gone or no longer loaded by the press leaves the panel and its
  // countdown as they are, with a log line, so the run still ends by itself.
  void ShowRewardedCont();
  // Shows the coins advertisement; an open panel stays open and counts on.
  void ShowRewardedCoin();

  // Scene data: the continue panel.
  engine::Object* contine = nullptr;
};

}  // namespace po
