#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"

namespace po {

// Removes an announcement a short while after it is shown. The wait belongs to the object, so
// an announcement hidden early keeps itself until it is shown again, and then waits anew.
class DestroyAnoncer : public engine::Behaviour {
 public:
  static constexpr double kShownSeconds = 1.3;
  // Scene data: how long the announcement stays, seconds.
  double shownSeconds = kShownSeconds;

  void on_started() override;
  void on_became_active() override;

 private:
  engine::Sequence remove_after_showing();
};

}  // namespace po
