#include "gameplay/GetRezult.h"

#include <cassert>

#include "engine/World.h"
#include "gameplay/TimerScr.h"
#include "platform/Platform.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/PlayGames.h"
#include "state/TagsPrefs.h"

namespace po {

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
}

}  // namespace po
