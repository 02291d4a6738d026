#pragma once

#include "engine/Behaviour.h"
#include "engine/World.h"
#include "state/AchieveName.h"

namespace engine {
class Object;
class UiText;
}  // namespace engine

namespace po {

// The survival timer of the play scene: counts the whole seconds the head survives, shows
// them, keeps the stored best time (and the leaderboard) up to date while the run beats it,
// announces a new record once per run, reports the survival-time achievements and opens the
// heads earned by time.
//
// It counts only while `block` is false: the play scene releases it when play begins and the
// head sets it again at its death, which freezes the shown number for good.
class TimerScr : public engine::Behaviour {
 public:
  // One frame of counting (AddTime).
  void on_frame() override;

  // Seconds gathered toward the next whole second.
  float timer = 0;
  // True: no counting and no display update.
  bool block = true;
  // Whole seconds of the run; the spawner sets it from the controller's carried `time` when
  // the play scene starts, so a continued run counts on from its resume time.
  int seconds = 0;
  // Scene data: the counter's text, and the canvas the announcements are made under.
  engine::UiText* scoreText = nullptr;
  engine::Object* canvas = nullptr;
  // Scene data: the new-record and the new-head announcements.
  engine::Template anonserRecord;
  engine::Template anonserNewHead;

 private:
  void AddTime();
  void CheckBestTime();
  void OnOpenHead(int targetHead, int time, int openTime);
  void CheckOpenHead(int targetHead);
  void CheckUnlockAchivement(int timeScore);
  void UnlockAchivement(AchieveName achieveName);
  // Makes a copy of an announcement under the canvas, keeping the template's local placement.
  void announce(const engine::Template& announcement);

  // 0: the record announcement may still be shown in this run; 1: it has been (or the run set
  // the very first best time, which is never announced).
  int stateShowRecord = 0;
};

}  // namespace po
