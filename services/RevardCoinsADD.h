#pragma once

#include "engine/Behaviour.h"

namespace engine {
class UiText;
}

namespace po {

// The coins button ("AddCoin" on the after-run scene, and the continue panel's): "+100" with
// the advertisement mark, shown only while the coins advertisement is ready. A button hidden
// because it was not ready stays hidden until its scene loads again:
// only Check() shows it, and it runs when the button starts and after a coins advertisement
// closes, when the fresh one is still loading.
class RevardCoinsADD : public engine::Behaviour {
 public:
  void on_started() override;
  // A button on a panel is checked again each time the panel opens.
  void on_became_active() override;

  // The label, then the button's own object shown when the coins advertisement is ready and
  // hidden otherwise.
  void Check();
  // Bound to the button: sets the reward kind to coins and shows the coins advertisement.
  void ShowRewardedCoin();

  // Scene data: the button's label.
  engine::UiText* coinText = nullptr;
};

}  // namespace po
