/*
 * Each showing of the panel stops the music, shows the seconds reached and starts a timed sequence
 * that, unless cut short, clears the advertising state, saves the result and changes scene.
 */
#include "gameplay/ContinTimer.h"

#include <cassert>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/ClearT.h"
#include "gameplay/GetRezult.h"
#include "gameplay/TimerScr.h"
#include "state/SceneIndex.h"

namespace po {

void ContinTimer::on_started() {
  open_panel();
}

void ContinTimer::on_became_active() {
  open_panel();
}

void ContinTimer::open_panel() {
  if (music)
    music->stop();
  if (last && getRezult && getRezult->timerScr)
    last->text = std::to_string(getRezult->timerScr->seconds);
  start_sequence(GoRestartScenes(getRezult, clearT));
}

// Both pointers are copied into the coroutine when the panel opens, so rewiring those fields later
// does not affect it; `head`, `tm` and `timeS` are read only after the lead wait.
engine::Sequence ContinTimer::GoRestartScenes(GetRezult* getRezults, ClearT* clearTs) {
  co_await engine::wait_seconds(kLeadSeconds);
  if (head)
    head->set_bool(kOnParameter, true);
  if (tm)
    tm->set_bool(kOnParameter, true);
  if (timeS)
    timeS->play();
  co_await engine::wait_seconds(kCountdownSeconds);
  // Nobody took the offer: the run ends as if none had been made.
  assert(getRezults && clearTs && "ContinTimer needs its GetRezult and ClearT");
  if (clearTs)
    clearTs->Cl();
  if (getRezults)
    getRezults->SaveRez();
  world().load_scene(kResultScene);
}

}  // namespace po
