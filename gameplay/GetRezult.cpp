#include "gameplay/GetRezult.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/World.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "platform/Platform.h"
#include "platform/RunHistory.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/PlayGames.h"
#include "state/AddMoney.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The spawner's wave indices: 4 to 12 for the 20-second waves, then a mark for the waves it
// draws at random (GameControll).
constexpr int kFirstWaveIndex = 4;
constexpr int kLastWaveIndex = 12;
constexpr int kWaveSeconds = 20;
// The banners number the waves from 1; every random wave is the tenth.
constexpr int kRandomWave = kLastWaveIndex - kFirstWaveIndex + 2;

// The wave a run reached as the banners number it, from the spawner's latest wave index, or
// from the seconds when no spawner recorded one.
int wave_reached(const GoogleAdsInitialize* ads, int seconds) {
  if (ads && ads->lastWawe >= kFirstWaveIndex) {
    return ads->lastWawe > kLastWaveIndex ? kRandomWave : ads->lastWawe - kFirstWaveIndex + 1;
  }
  return std::clamp(seconds / kWaveSeconds + 1, 1, kRandomWave);
}

}  // namespace

void GetRezult::on_started() {
  const GoogleAdsInitialize* ads = GetAdds::Get(world());
  continued_ = ads && ads->time > 0;
  head_worn_ = prefs(world()).get_int(name_of(TagsPrefs::head));
  auto* history = world().services().find<RunHistory>();
  if (history && (!continued_ || !history->balance_at_run_start))
    history->balance_at_run_start = stored_balance(world());
}

void GetRezult::SaveRez() {
  assert(timerScr && "GetRezult needs the run's timer");
  if (!timerScr) {
    debug_log(world()).write("GetRezult: no timer to take the result from; nothing stored");
    return;
  }
  const int seconds = timerScr->seconds;
  PreferenceStore& store = prefs(world());
  store.set_int(name_of(TagsPrefs::last), seconds);
  if (auto* play_games = world().find_first<PlayGames>())
    play_games->AddScoreToLeaderboard(seconds);
  int best = store.get_int(name_of(TagsPrefs::best));
  if (best < seconds) {
    best = seconds;
    store.set_int(name_of(TagsPrefs::best), best);
  }
  // The run's continue offer is used up, or was never made: the next run may have one.
  if (auto* ads = GetAdds::Get(world()))
    ads->rewardAdConSt = false;
  world().emit("result_saved", {{"last", seconds}, {"best", best}});
  save_history(seconds);
}

void GetRezult::save_history(int seconds) {
  auto* history = world().services().find<RunHistory>();
  if (!history)
    return;
  RunRecord run;
  run.seconds = seconds;
  run.wave = wave_reached(GetAdds::Get(world()), seconds);
  if (const auto* sphere = world().find_first<SphereScr>())
    run.hazard = sphere->killer;
  // A run pays and never spends: what the balance gained since the run began is what it earned.
  const int balance = stored_balance(world());
  run.coins = std::max(0, balance - history->balance_at_run_start.value_or(balance));
  run.head = head_worn_;
  run.continued = continued_;
  history->balance_at_run_start.reset();
  history->add(std::move(run));
  world().emit("history_saved", {{"seconds", seconds}, {"wave", history->runs().back().wave}});
}

}  // namespace po
