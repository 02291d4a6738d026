/*
 * Drives the game-services controller against a recording service and checks which calls reach it,
 * which leave an event and which are dropped. The start() helper provides the service, loads the
 * start scene and steps one frame, in which PlayGames signs in; the result of that sign-in decides
 * what happens to later calls. The call_everything() helper makes the same five calls in a fixed
 * order, so that the signed-in, signed-out and no-service tests can be compared with each other.
 * The remaining tests cover the identifiers, a second copy from a later load and the two buttons.
 */
#include "services/PlayGames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/World.h"
#include "platform/MemoryGameServices.h"
#include "services/GameServiceSettings.h"
#include "services/ShowAchivments.h"
#include "services/ShowLeaderBoard.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using ::testing::ElementsAre;
using Call = MemoryGameServices::Call;
using Kind = MemoryGameServices::Kind;

// Taken from the game's own lookup, so the expectations follow if an identifier changes.
const std::string kTomb(achievement_id(AchieveName::Tomb));
const std::string kBomb(achievement_id(AchieveName::Bomb));

// The start scene's game-services object and the two buttons' behaviours; scene 1 stands for
// the play scene.
void build_start_scene(engine::World& world) {
  engine::Object& service = world.create_object("PlayService");
  service.set_tag(std::string(name_of(TagsEnum::PlayService)));
  service.add<PlayGames>();
  world.create_object("LeaderboardButton").add<ShowLeaderBoard>();
  world.create_object("AchievementsButton").add<ShowAchivments>();
}

class PlayGamesTest : public ::testing::Test {
 protected:
  PlayGamesTest() {
    game.world.set_event_log(&event_log);
    game.world.register_scene(kStartScene, build_start_scene);
    game.world.register_scene(kPlayScene, [](engine::World& w) { w.create_object("play"); });
  }

  // Loads the start scene and runs its first frame, in which PlayGames starts.
  PlayGames& start(bool with_service = true) {
    if (with_service)
      game.world.services().provide<GameServices>(services);
    game.world.load_scene(kStartScene);
    game.world.step();
    event_stream.str("");  // the scene load's own events
    PlayGames* games = game.world.find_first<PlayGames>();
    EXPECT_NE(games, nullptr);
    return *games;
  }

  // Every kind of call the game makes, once.
  static void call_everything(PlayGames& games) {
    games.AddScoreToLeaderboard(42);
    games.UnlockAchievement(kTomb, 100);
    games.ProgressAchievement(kBomb, 1);
    games.ShowLeaderboard();
    games.ShowAchievements();
  }

  // The events written so far, without their frame.
  std::vector<nlohmann::json> events() const {
    // Nothing is filtered out here, so comparing the whole list also shows that no other event was
    // written since start() cleared the stream.
    std::vector<nlohmann::json> out;
    std::istringstream lines(event_stream.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json event = nlohmann::json::parse(line);
      event.erase("frame");
      out.push_back(event);
    }
    return out;
  }

  // Stream, log and service are declared before game, so the world that was given the log and the
  // service is destroyed first.
  std::ostringstream event_stream;
  engine::EventLog event_log{event_stream};
  MemoryGameServices services;
  GameWorld game;
};

TEST_F(PlayGamesTest, StartingActivatesTheServiceOnceAndSignsIn) {
  start();

  EXPECT_EQ(services.initialisations, 1);
  EXPECT_EQ(services.activations, 1);
  EXPECT_TRUE(services.debug_log);
  EXPECT_EQ(services.authentications, 1);
  // The sign-in completes within the single frame that start() runs, so its message is already
  // there.
  EXPECT_THAT(game.log.lines(), ElementsAre("Logged in successfully"));
}

TEST_F(PlayGamesTest, ASignedInPlayerHasEveryCallPassedOnAndLogged) {
  PlayGames& games = start();
  call_everything(games);

  EXPECT_THAT(services.calls,
              ElementsAre(Call{Kind::Score, std::string(leaderboard_id()), 42},
                          Call{Kind::Progress, kTomb, 100}, Call{Kind::Increment, kBomb, 1},
                          Call{Kind::LeaderboardUi, {}, 0}, Call{Kind::AchievementsUi, {}, 0}));
  // Five calls but three events: opening either screen is passed on without one. The caller gave
  // an identifier only, so the achievement's name in the event has to be found from that
  // identifier.
  EXPECT_THAT(events(), ElementsAre(nlohmann::json{{"event", "leaderboard"}, {"score", 42}},
                                    nlohmann::json{{"event", "achievement_unlock"},
                                                   {"name", "Tomb"},
                                                   {"id", kTomb},
                                                   {"progress", 100.0}},
                                    nlohmann::json{{"event", "achievement_increment"},
                                                   {"name", "Bomb"},
                                                   {"id", kBomb},
                                                   {"steps", 1}}));
}

TEST_F(PlayGamesTest, WhileSignedOutOnlyIncrementsReachTheService) {
  // Has to be set before start(), because the sign-in happens in the first frame.
  services.sign_in_succeeds = false;
  PlayGames& games = start();
  call_everything(games);

  EXPECT_THAT(game.log.lines(), ElementsAre("Login Failed"));
  // The increment is passed on whether or not the player is signed in. The score, the unlock and
  // the two screens are held back, and the held-back score and unlock leave no event either.
  EXPECT_THAT(services.calls, ElementsAre(Call{Kind::Increment, kBomb, 1}));
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0]["event"], "achievement_increment");
}

TEST_F(PlayGamesTest, WithoutAServiceEveryCallDoesNothing) {
  PlayGames& games = start(/*with_service=*/false);
  call_everything(games);

  // With no service to find, platform stays null, and that makes the five calls harmless: they
  // write neither an event nor a log line.
  EXPECT_EQ(games.platform, nullptr);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(PlayGamesTest, EveryAchievementHasItsOwnEighteenCharacterIdentifier) {
  PlayGames& games = start();
  std::set<std::string> seen;
  // Turning the index into a member relies on AchieveName counting up from 0 without gaps to
  // kAchievementCount - 1.
  for (int i = 0; i < kAchievementCount; ++i) {
    const auto member = static_cast<AchieveName>(i);
    const std::string id = games.GetAchievements(member);
    SCOPED_TRACE(std::string(name_of(member)));
    EXPECT_EQ(id.size(), 18u) << id;
    // The cast is needed because isalnum() is undefined for a negative char, which a byte outside
    // ASCII can be.
    for (char c : id) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << id;
    // insert() reports false for a value already in the set, which is how a duplicate shows up.
    EXPECT_TRUE(seen.insert(id).second) << id << " is used twice";
    EXPECT_NE(id, std::string(leaderboard_id()));
  }
  EXPECT_EQ(leaderboard_id().size(), 18u);
}

TEST_F(PlayGamesTest, ACopyFromALaterLoadDestroysItselfAndNothingIsActivatedAgain) {
  start();
  game.world.load_scene(kPlayScene);
  game.world.step();
  game.world.load_scene(kStartScene);
  // The copy's first chance to start. The counts staying at 1 show that it removed itself before
  // initialising or signing in.
  game.world.step();
  game.world.step();

  EXPECT_EQ(game.world.find_all<PlayGames>().size(), 1u);
  EXPECT_EQ(services.initialisations, 1);
  EXPECT_EQ(services.activations, 1);
  EXPECT_EQ(services.authentications, 1);
}

TEST_F(PlayGamesTest, TheTwoButtonsOpenTheirScreensThroughTheFirstPlayGames) {
  start();
  game.world.find("LeaderboardButton")->get<ShowLeaderBoard>()->OnLeaderBoard();
  // Same method name as on the other button, yet on ShowAchivments it opens the achievements
  // screen, as the expected calls show.
  game.world.find("AchievementsButton")->get<ShowAchivments>()->OnLeaderBoard();
  EXPECT_THAT(services.calls,
              ElementsAre(Call{Kind::LeaderboardUi, {}, 0}, Call{Kind::AchievementsUi, {}, 0}));

  // With the service object gone the buttons do nothing.
  game.world.destroy(*game.world.find("PlayService"));
  game.world.step();
  game.world.find("LeaderboardButton")->get<ShowLeaderBoard>()->OnLeaderBoard();
  game.world.find("AchievementsButton")->get<ShowAchivments>()->OnLeaderBoard();
  // Still the two calls from before the object was destroyed.
  EXPECT_EQ(services.calls.size(), 2u);
}

}  // namespace
}  // namespace po
