#pragma once

#include "engine/Behaviour.h"

namespace po {

class TimerScr;

// Stores the result of a run when it ends: the latest time, the leaderboard, the best time.
class GetRezult : public engine::Behaviour {
 public:
  // Stores `last`, posts it, raises `best` when beaten, and marks the run's continue offer as
  // no longer pending.
  void SaveRez();

  // Scene data: the timer whose seconds are the result.
  TimerScr* timerScr = nullptr;
};

}  // namespace po
