/*
 * Steps small game worlds frame by frame and checks what a survival run leaves behind: the counted
 * seconds, stored records, opened heads, reported achievements, log lines and after-run texts.
 * Most tests build a TimerRun, set stored values first, then let count() release the blocked timer
 * and step the world until a given second is reached. The results are then read back from the
 * canvas, the preference memory, the recorded service calls and the event log. The text and
 * announcement tests at the end need no timer and set up a GameWorld of their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EventLog.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/ClearT.h"
#include "gameplay/DestroyAnoncer.h"
#include "gameplay/GetRezult.h"
#include "gameplay/SetRezult.h"
#include "gameplay/TimerScr.h"
#include "platform/Localisation.h"
#include "platform/MemoryGameServices.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/PlayGames.h"
#include "state/HeadPrefs.h"
#include "state/TagsEnum.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// Only the frame length is changed; the rest of the definition keeps its defaults.
engine::WorldDef with_step(double seconds) {
  engine::WorldDef def;
  def.step_seconds = seconds;
  return def;
}

// A play scene's timer with what it reports to: the controller, the signed-in game service,
// a canvas, the counter text, and stand-in announcements that only carry their names.
struct TimerRun {
  // The default step of 0.25 is exact in binary, so four frames add up to exactly one second and
  // rounding cannot shift a count. Tests that want other frame lengths pass their own step.
  explicit TimerRun(double step = 0.25) : game(with_step(step)) {
    engine::World& w = game.world;
    w.services().provide<GameServices>(services);
    w.set_event_log(&events);
    engine::Object& ads = w.create_object("GoogleAds");
    ads.set_tag(std::string(name_of(TagsEnum::Adds)));
    ads.add<GoogleAdsInitialize>();
    engine::Object& service = w.create_object("PlayService");
    service.set_tag(std::string(name_of(TagsEnum::PlayService)));
    play_games = &service.add<PlayGames>();
    canvas = &w.create_object("Canvas");
    score = &w.create_object("Score").add<engine::UiText>();
    engine::Object& o = w.create_object("Timer");
    timer = &o.add<TimerScr>();
    timer->scoreText = score;
    timer->canvas = canvas;
    timer->anonserRecord = marker("Record");
    timer->anonserNewHead = marker("NewHead");
    result = &o.add<GetRezult>();
    result->timerScr = timer;
    w.step();  // everything starts; the timer is still blocked
    // Drops whatever was recorded while the objects started, so that scores() and achievements()
    // hold only calls made by the test's own actions.
    services.calls.clear();
  }

  // The returned template keeps the bare pointer, not a copy of the text, so `name` must outlive
  // it; the string literals passed by the constructor do. The marker has no component that would
  // remove it, so each announcement made stays countable.
  static engine::Template marker(const char* name) {
    return [name](engine::World& w) -> engine::Object& { return w.create_object(name); };
  }

  // Releases the timer at `seconds` and runs until it shows `until`.
  void count(int from, int until) {
    // The counter jumps straight to `from`, so the seconds up to and including `from` are never
    // counted: count(30, 31) counts only 31. With `from` equal to `until` no frame runs at all.
    timer->seconds = from;
    timer->block = false;
    // The guard ends the loop if the timer never reaches `until`; the test then fails in its own
    // expectations instead of hanging. The timer is left unblocked, so a later count_to() carries
    // on from the second reached.
    for (int guard = 0; timer->seconds < until && guard < 10000; ++guard) game.world.step();
  }
  void count_to(int until) { count(timer->seconds, until); }

  // Looks only at direct children of the canvas, so an announcement counts only if it was placed
  // there. One already marked for destruction is left out, though it may still be in the list.
  int shown(const std::string& name) const {
    int n = 0;
    for (const auto* c : canvas->children()) n += c->name() == name && !c->pending_destroy();
    return n;
  }
  std::vector<double> scores() const { return values(MemoryGameServices::Kind::Score); }
  // Collects the achievement ids in the order they were reported. Each progress call must also
  // carry the value 100; another value fails the running test without stopping it.
  std::vector<std::string> achievements() const {
    std::vector<std::string> ids;
    for (const auto& c : services.calls) {
      if (c.kind == MemoryGameServices::Kind::Progress) {
        EXPECT_EQ(c.value, 100.0) << c.id << " is reported complete";
        ids.push_back(c.id);
      }
    }
    return ids;
  }
  // Keeps the order and the repeats of the calls, so comparing with a whole vector also catches an
  // extra or a missing post.
  std::vector<double> values(MemoryGameServices::Kind kind) const {
    std::vector<double> out;
    for (const auto& c : services.calls) {
      if (c.kind == kind)
        out.push_back(c.value);
    }
    return out;
  }
  int stored(TagsPrefs key) const { return game.memory.get_int(name_of(key)); }
  void store(TagsPrefs key, int value) { game.memory.set_int(name_of(key), value); }
  GoogleAdsInitialize& ads() { return *GetAdds::Get(game.world); }

  // The order of these members matters: the world in `game` is given references to `services` and
  // `events`, and `events` writes into `event_lines`. Members are destroyed in reverse, so the
  // world goes first and what it refers to goes after it.
  MemoryGameServices services;
  std::ostringstream event_lines;
  engine::EventLog events{event_lines};
  GameWorld game;
  PlayGames* play_games = nullptr;
  engine::Object* canvas = nullptr;
  engine::UiText* score = nullptr;
  TimerScr* timer = nullptr;
  GetRezult* result = nullptr;
};

TEST(SurvivalTimer, QuarterSecondFramesCountEveryFourthFrameAndShowItInThatFrame) {
  TimerRun run(0.25);
  run.timer->block = false;
  for (int frame = 1; frame <= 12; ++frame) {
    run.game.world.step();
    // Integer division gives the expected count: frames 1 to 3 expect 0, frame 4 expects 1 and
    // frame 12 expects 3.
    EXPECT_EQ(run.timer->seconds, frame / 4) << "frame " << frame;
    EXPECT_EQ(run.score->text, std::to_string(frame / 4)) << "frame " << frame;
  }
}

TEST(SurvivalTimer, AtSixtyFramesASecondEverySixtiethFrameCounts) {
  // Sixty float steps of 1/60 fall a hair short of 1; that must not stretch every second to
  // 61 frames.
  TimerRun run(1.0 / 60);
  run.timer->block = false;
  for (int frame = 1; frame <= 600; ++frame) {
    run.game.world.step();
    // Frame 59 must still show 0, frame 60 must show 1 and frame 600 must show 10. The assertion
    // stops at the first wrong frame, since all later ones would likely be off as well.
    ASSERT_EQ(run.timer->seconds, frame / 60) << "frame " << frame;
  }
}

class LongFrame : public ::testing::TestWithParam<double> {};

TEST_P(LongFrame, CountsExactlyOneSecondAndDropsTheRest) {
  TimerRun run(GetParam());
  run.timer->block = false;
  run.game.world.step();
  EXPECT_EQ(run.timer->seconds, 1);
  // The remainder must be gone, not carried over: a frame of 2.5 s counts one second, and the
  // other 1.5 s would otherwise make the next frames count early.
  EXPECT_EQ(run.timer->timer, 0);
  EXPECT_EQ(run.score->text, "1");
}

INSTANTIATE_TEST_SUITE_P(SurvivalTimer, LongFrame, ::testing::Values(1.5, 2.5));

TEST(SurvivalTimer, ABlockedTimerNeitherCountsNorTouchesTheShownNumber) {
  TimerRun run(0.5);
  run.count(0, 2);
  run.timer->block = true;  // the head died
  // Eight frames of 0.5 s are four seconds, ample for a timer that was still running to move on
  // from 2.
  for (int i = 0; i < 8; ++i) run.game.world.step();
  EXPECT_EQ(run.timer->seconds, 2);
  EXPECT_EQ(run.score->text, "2");
}

TEST(SurvivalTimer, BeatingTheBestAnnouncesOnceWhileBestAndLeaderboardFollowEverySecond) {
  TimerRun run;
  run.store(TagsPrefs::best, 30);
  run.count(30, 31);
  EXPECT_EQ(run.shown("Record"), 1);
  EXPECT_EQ(run.stored(TagsPrefs::best), 31);
  EXPECT_EQ(run.scores(), (std::vector<double>{31}));
  run.count_to(32);
  // The first marker is still on the canvas, so a second announcement would make this 2.
  EXPECT_EQ(run.shown("Record"), 1) << "no second announcement in the same run";
  EXPECT_EQ(run.stored(TagsPrefs::best), 32);
  EXPECT_EQ(run.scores(), (std::vector<double>{31, 32}));
}

TEST(SurvivalTimer, SecondsUpToTheBestChangeNothingStored) {
  TimerRun run;
  run.store(TagsPrefs::best, 30);
  // Counts 29 and 30. The second one equals the best, which shows that a record has to be greater,
  // not just as great.
  run.count(28, 30);
  EXPECT_EQ(run.shown("Record"), 0);
  EXPECT_EQ(run.stored(TagsPrefs::best), 30);
  EXPECT_TRUE(run.scores().empty());
}

class NoBestYet : public ::testing::TestWithParam<bool> {};

TEST_P(NoBestYet, TheFirstRecordOfAllIsStoredAndPostedButNeverAnnounced) {
  TimerRun run;
  // A stored zero and a key that was never written must behave alike.
  if (GetParam())
    run.store(TagsPrefs::best, 0);
  for (int s = 1; s <= 3; ++s) {
    run.count_to(s);
    EXPECT_EQ(run.stored(TagsPrefs::best), s);
  }
  EXPECT_EQ(run.shown("Record"), 0);
  EXPECT_EQ(run.scores(), (std::vector<double>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(SurvivalTimer, NoBestYet, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "StoredZero" : "Absent"; });

struct HeadCase {
  int head;
  int at;
  AchieveName achievement;
  bool already_open;
};

class HeadByTime : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadByTime, OpensALockedHeadAndMakesItCurrentButLeavesAnOpenOneAlone) {
  const HeadCase c = GetParam();
  TimerRun run;
  run.store(TagsPrefs::head, 3);
  HeadPrefs::SetPrefs(run.game.world, c.head, c.already_open ? 1 : 0);
  // Forgets the writes of the setup above, so that the keys checked below come from the counted
  // second alone.
  run.game.written_keys.clear();
  run.count(c.at - 1, c.at);

  EXPECT_EQ(HeadPrefs::GetPrefs(run.game.world, c.head), 1);
  EXPECT_EQ(run.shown("NewHead"), c.already_open ? 0 : 1);
  EXPECT_EQ(run.stored(TagsPrefs::chHead), c.already_open ? 0 : 1);
  // The 3 stored at the start stands for the player's earlier choice: it must survive when the
  // head was already open, and give way to the new head when it was locked.
  EXPECT_EQ(run.stored(TagsPrefs::head), c.already_open ? 3 : c.head);
  EXPECT_EQ(run.achievements(),
            (std::vector<std::string>{run.play_games->GetAchievements(c.achievement)}));
  const bool opened = run.event_lines.str().find(R"("event":"head_opened","index":)" +
                                                 std::to_string(c.head)) != std::string::npos;
  EXPECT_EQ(opened, !c.already_open);
  if (!c.already_open) {
    // Stored together, and reported (as pref_set events) in the order they were made.
    std::vector<std::string> head_keys;
    // The list holds other keys too, since with no best stored this second is also saved as the
    // best. Only the three head keys are compared, in order.
    for (const auto& key : run.game.written_keys) {
      if (key == "chHead" || key == "head" || key == "head_status")
        head_keys.push_back(key);
    }
    EXPECT_EQ(head_keys, (std::vector<std::string>{"head_status", "chHead", "head"}));
  }
  if (c.already_open) {
    for (const auto& key : run.game.written_keys)
      EXPECT_TRUE(key != "chHead" && key != "head" && key != "head_status") << key;
  }
}

INSTANTIATE_TEST_SUITE_P(SurvivalTimer, HeadByTime,
                         ::testing::Values(HeadCase{9, 40, AchieveName::Lantern, false},
                                           HeadCase{9, 40, AchieveName::Lantern, true},
                                           HeadCase{18, 80, AchieveName::Broom, false},
                                           HeadCase{18, 80, AchieveName::Broom, true}),
                         [](const auto& p) {
                           // The name must be unique in the suite and made of letters and digits,
                           // as GoogleTest requires; head 9 gives Head9Locked and Head9Open.
                           return "Head" + std::to_string(p.param.head) +
                                  (p.param.already_open ? "Open" : "Locked");
                         });

struct AchievementCase {
  const char* name;
  int from;  // the run is released here and counts one second
  std::optional<AchieveName> reported;
};

class AchievementBySeconds : public ::testing::TestWithParam<AchievementCase> {};

TEST_P(AchievementBySeconds, ReportsOnlyTheAchievementOfTheSecondReached) {
  const AchievementCase c = GetParam();
  TimerRun run;
  HeadPrefs::SetPrefs(run.game.world, 9, 1);
  HeadPrefs::SetPrefs(run.game.world, 18, 1);
  run.count(c.from, c.from + 1);
  // Stays empty when the case names no achievement, so the comparison then demands that nothing
  // was reported. Tomb, for example, is released at 19 and reported on reaching 20, while a
  // release at 20 counts only 21 and reports nothing.
  std::vector<std::string> expected;
  if (c.reported)
    expected.push_back(run.play_games->GetAchievements(*c.reported));
  EXPECT_EQ(run.achievements(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SurvivalTimer, AchievementBySeconds,
    ::testing::Values(AchievementCase{"Tomb", 19, AchieveName::Tomb},
                      AchievementCase{"Skull", 59, AchieveName::Skull},
                      AchievementCase{"Cauldron", 99, AchieveName::Cauldron},
                      AchievementCase{"Lollipop", 119, AchieveName::Lollipop},
                      AchievementCase{"Sword", 139, AchieveName::Sword},
                      AchievementCase{"Bow", 159, AchieveName::Bow},
                      AchievementCase{"Staff", 179, AchieveName::Staff},
                      AchievementCase{"Apocalypse", 199, AchieveName::Apocalypse},
                      AchievementCase{"NothingAt220", 219, std::nullopt},
                      AchievementCase{"King", 239, AchieveName::King},
                      AchievementCase{"NothingBetween", 20, std::nullopt},
                      AchievementCase{"NothingPastTheTable", 240, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SurvivalTimer, ARunResumedAtTwentySecondsDoesNotReportTomb) {
  TimerRun run;
  // Second 20 is where the run starts, not one it counts; only 21 and 22 are.
  run.count(20, 22);
  EXPECT_TRUE(run.achievements().empty());
}

TEST(SurvivalTimer, CountedSecondsAndNewBestsGoToTheEventLog) {
  TimerRun run;
  run.store(TagsPrefs::best, 1);
  run.count(0, 2);
  const std::string log = run.event_lines.str();
  // The closing brace in the pattern ends the number, so a line for second 10 or 12 could not pass
  // for second 1.
  EXPECT_NE(log.find(R"("event":"second","seconds":1})"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("event":"second","seconds":2})"), std::string::npos) << log;
  EXPECT_EQ(log.find(R"("event":"best","seconds":1})"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("event":"best","seconds":2})"), std::string::npos) << log;
}

struct SaveCase {
  int seconds;
  std::optional<int> best_before;
  int best_after;
};

class SaveRez : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveRez, StoresTheLatestTimePostsItAndRaisesOnlyABeatenBest) {
  const SaveCase c = GetParam();
  TimerRun run;
  if (c.best_before)
    run.store(TagsPrefs::best, *c.best_before);
  // Set beforehand so that finding it false afterwards shows that SaveRez() cleared it.
  run.ads().rewardAdConSt = true;
  run.timer->seconds = c.seconds;
  // Called directly while the timer is still blocked and no frame runs, so the one score expected
  // below can only come from this call. It is posted even when the best stands: 12 against a best
  // of 50 posts 12 and leaves 50.
  run.result->SaveRez();
  EXPECT_EQ(run.stored(TagsPrefs::last), c.seconds);
  EXPECT_EQ(run.stored(TagsPrefs::best), c.best_after);
  EXPECT_EQ(run.scores(), (std::vector<double>{static_cast<double>(c.seconds)}));
  EXPECT_FALSE(run.ads().rewardAdConSt) << "the run's continue offer is no longer pending";
  EXPECT_NE(
      run.event_lines.str().find(R"("event":"result_saved","last":)" + std::to_string(c.seconds) +
                                 R"(,"best":)" + std::to_string(c.best_after) + "}"),
      std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SurvivalTimer, SaveRez,
                         ::testing::Values(SaveCase{12, 50, 50}, SaveCase{60, 50, 60},
                                           SaveCase{50, 50, 50}, SaveCase{7, std::nullopt, 7}));

TEST(SurvivalTimer, ClearTStartsTheNextRunAtZeroWithItsOfferAvailable) {
  TimerRun run;
  // Both values start away from what is expected, so the checks cannot pass unless Cl() resets
  // them.
  run.ads().time = 60;
  run.ads().rewardAdConSt = true;
  run.game.world.create_object("Clear").add<ClearT>().Cl();
  EXPECT_EQ(run.ads().time, 0);
  EXPECT_FALSE(run.ads().rewardAdConSt);
}

// A translation of one key, for the after-run texts.
class OneWord final : public Localisation {
 public:
  std::string text(std::string_view key) const override {
    // Any other key comes back unchanged.
    return key == "Best" ? "Rekord" : std::string(key);
  }
};

struct ResultTextCase {
  bool translated;
  std::optional<int> last;
  std::optional<int> best;
  // The latest time is shown as a bare number, the best with its label in front; a time never
  // stored reads as 0.
  const char* last_text;
  const char* best_text;
};

class AfterRunTexts : public ::testing::TestWithParam<ResultTextCase> {};

TEST_P(AfterRunTexts, ShowTheStoredLatestAndBestTimes) {
  const ResultTextCase c = GetParam();
  GameWorld game;
  OneWord words;
  if (c.translated)
    game.world.services().provide<Localisation>(words);
  if (c.last)
    game.memory.set_int("last", *c.last);
  if (c.best)
    game.memory.set_int("best", *c.best);
  auto& last = game.world.create_object("Last").add<engine::UiText>();
  auto& best = game.world.create_object("Best").add<engine::UiText>();
  auto& set = game.world.create_object("Results").add<SetRezult>();
  set.last = &last;
  set.best = &best;
  game.world.step();
  EXPECT_EQ(last.text, c.last_text);
  EXPECT_EQ(best.text, c.best_text);
}

INSTANTIATE_TEST_SUITE_P(SurvivalTimer, AfterRunTexts,
                         ::testing::Values(ResultTextCase{false, 12, 50, "12", "Best 50"},
                                           ResultTextCase{true, 12, 50, "12", "Rekord 50"},
                                           ResultTextCase{false, std::nullopt, std::nullopt, "0",
                                                          "Best 0"}));

// Frames of a quarter second: 1.3 s have passed in the sixth frame after the first.
class Announcement : public ::testing::Test {
 protected:
  Announcement() : game(with_step(0.25)) {
    engine::Object& o = game.world.create_object("Announcement");
    o.add<DestroyAnoncer>();
    // A handle can still be asked about the object after its removal, when a plain reference would
    // dangle.
    handle = engine::ObjectHandle(o);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) game.world.step();
  }

  GameWorld game;
  engine::ObjectHandle handle;
};

TEST_F(Announcement, RemovesItself1Point3SecondsAfterItIsShown) {
  run(6);  // shown at 0 s, now 1.25 s
  EXPECT_TRUE(handle);
  // The seventh frame is at 1.5 s, the first one past 1.3 s.
  run(1);
  EXPECT_FALSE(handle);
}

TEST_F(Announcement, HiddenEarlyItWaitsAnewOnceShownAgain) {
  // Leaves the object at 0.75 s of its wait. The eight hidden frames that follow last 2 s, longer
  // than the whole wait.
  run(4);
  handle.get()->set_active(false);
  run(8);
  EXPECT_TRUE(handle) << "hidden, it stays";
  handle.get()->set_active(true);
  // Reaches 1 s after the new showing. Had the earlier 0.75 s still counted, the remaining 0.55 s
  // would have run out within these five frames. The next two frames reach 1.5 s.
  run(5);
  EXPECT_TRUE(handle) << "1.3 s from the new showing have not passed";
  run(2);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace po
