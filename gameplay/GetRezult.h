#pragma once

#include "engine/Behaviour.h"

namespace po {

class TimerScr;

// Stores the result of a run when it ends: the latest time, the leaderboard, the best time,
// and the run itself in the run history (when the app keeps one).
class GetRezult : public engine::Behaviour {
 public:
  // A fresh run notes the balance it starts with, so that the history can tell what it earned;
  // a continued one (the play scene reloaded to go on) keeps the note of its first part. Each
  // load notes the head it shows.
  void on_started() override;

  // Stores `last`, posts it, raises `best` when beaten, and marks the run's continue offer as
  // no longer pending.
  void SaveRez();

  // Scene data: the timer whose seconds are the result.
  TimerScr* timerScr = nullptr;

 private:
  // Adds the finished run to the history.
  void save_history(int seconds);

  // This load of the play scene goes on with a run after its continue advertisement.
  bool continued_ = false;
  // The head this load of the play scene shows. A head the run wins (40 s, 80 s) becomes the
  // stored choice at once, but the head on screen stays the one the run began with.
  int head_worn_ = 0;
};

}  // namespace po
