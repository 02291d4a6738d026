#include "gameplay/TimerScr.h"

#include <array>
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/UiText.h"
#include "platform/Platform.h"
#include "services/PlayGames.h"
#include "state/HeadPrefs.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The heads a run opens by surviving: head 9 at 40 s, head 18 at 80 s.
constexpr int kFirstTimeHead = 9;
constexpr int kFirstTimeHeadSeconds = 40;
constexpr int kSecondTimeHead = 18;
constexpr int kSecondTimeHeadSeconds = 80;

// The survival-time achievements, by the second at which each is reported. 220 s has none.
constexpr std::array<std::pair<int, AchieveName>, 11> kTimeAchievements{{
    {20, AchieveName::Tomb},
    {40, AchieveName::Lantern},
    {60, AchieveName::Skull},
    {80, AchieveName::Broom},
    {100, AchieveName::Cauldron},
    {120, AchieveName::Lollipop},
    {140, AchieveName::Sword},
    {160, AchieveName::Bow},
    {180, AchieveName::Staff},
    {200, AchieveName::Apocalypse},
    {240, AchieveName::King},
}};

// The achievement is reported complete.
constexpr double kCompleteProgress = 100.0;

// Frame times summed as floats fall a hair short of a whole second (sixty steps of 1/60 make
// 0.99999...); within this, the second has been reached.
constexpr float kSecondTolerance = 1e-4f;

}  // namespace

void TimerScr::on_frame() {
  AddTime();
}

void TimerScr::AddTime() {
  if (block)
    return;
  timer += static_cast<float>(world().delta_time());
  if (timer >= 1 - kSecondTolerance) {
    // The excess is dropped and at most one second is counted per frame: a long frame never
    // skips a second's checks (a record, a head, an achievement).
    timer = 0;
    ++seconds;
    if (world().events_enabled())
      world().emit("second", {{"seconds", seconds}});
    CheckBestTime();
    OnOpenHead(kFirstTimeHead, seconds, kFirstTimeHeadSeconds);
    OnOpenHead(kSecondTimeHead, seconds, kSecondTimeHeadSeconds);
    CheckUnlockAchivement(seconds);
  }
  if (scoreText)
    scoreText->text = std::to_string(seconds);
}

void TimerScr::CheckBestTime() {
  PreferenceStore& store = prefs(world());
  const int best = store.get_int(name_of(TagsPrefs::best));
  if (best >= seconds)
    return;
  // A best of 0 means no best time yet: the very first record is stored but never announced.
  if (best == 0)
    stateShowRecord = 1;
  if (auto* play_games = world().find_first<PlayGames>())
    play_games->AddScoreToLeaderboard(seconds);
  store.set_int(name_of(TagsPrefs::best), seconds);
  if (world().events_enabled())
    world().emit("best", {{"seconds", seconds}});
  if (stateShowRecord == 0) {
    stateShowRecord = 1;
    announce(anonserRecord);
  }
}

void TimerScr::OnOpenHead(int targetHead, int time, int openTime) {
  if (time == openTime)
    CheckOpenHead(targetHead);
}

void TimerScr::CheckOpenHead(int targetHead) {
  if (HeadPrefs::GetPrefs(world(), targetHead) != 0)
    return;
  announce(anonserNewHead);
  PreferenceStore& store = prefs(world());
  // The head, its marker and the choice of it are stored together: all three or none, in one
  // write of the store rather than three.
  PreferenceStore::Batch batch(store);
  HeadPrefs::SetPrefs(world(), targetHead, 1);
  // The collection shows its new-head marker next time, on the head just opened.
  store.set_int(name_of(TagsPrefs::chHead), 1);
  store.set_int(name_of(TagsPrefs::head), targetHead);
  batch.commit();
  if (world().events_enabled())
    world().emit("head_opened", {{"index", targetHead}});
}

void TimerScr::CheckUnlockAchivement(int timeScore) {
  for (const auto& [at, achievement] : kTimeAchievements) {
    if (at == timeScore) {
      UnlockAchivement(achievement);
      return;
    }
  }
}

void TimerScr::UnlockAchivement(AchieveName achieveName) {
  // Looked up at every report: the service object outlives scenes, this timer does not.
  auto* play_games = world().find_first<PlayGames>();
  if (!play_games)
    return;
  play_games->UnlockAchievement(play_games->GetAchievements(achieveName), kCompleteProgress);
}

void TimerScr::announce(const engine::Template& announcement) {
  if (!announcement || !canvas) {
    debug_log(world()).write("TimerScr: an announcement or its canvas is missing; not shown");
    return;
  }
  // The copy keeps the placement its template gave it, now relative to the canvas.
  world().instantiate(announcement, canvas);
}

}  // namespace po
