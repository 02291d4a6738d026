// The start scene's switches and the one click sound that every scene's buttons share.
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "scenes/Scenes.h"
#include "shell/ButtonSound.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// Plays the start scene through pointer taps, with an audio engine that opens no device, so volume
// and play counts can be read without a sound card. Settings go into the store, a scene load picks
// them up, and taps then change store, volume and pictures together. The play count is read from
// one sound object that lives on across scene loads, so clicks made in different scenes add up.
class StartSwitches : public ::testing::Test {
 protected:
  StartSwitches() {
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.services().provide(audio);
    scenes::register_scenes(world);
  }

  void load(int scene) {
    world.load_scene(scene);
    step();
  }
  void step() {
    world.input().begin_frame();
    world.step();
  }
  void press(const char* name) {
    // The centre is looked up at each tap, so the button must exist in the scene loaded at that
    // moment. A missing name ends only this helper, and the test goes on with a failure noted.
    const auto centre = engine::UiSystem::centre_of(world, name);
    ASSERT_TRUE(centre) << name;
    world.input().begin_frame();
    world.input().pointer_down(*centre);
    world.step();
    world.input().begin_frame();
    world.input().pointer_up(*centre);
    world.step();
  }
  std::string image_of(const char* name) {
    return world.find(name)->get<engine::UiImage>()->sprite;
  }
  // Every object tagged ButtonSound, whether or not it is waiting to go.
  int button_sound_objects() {
    int n = 0;
    for (const auto& o : world.objects()) n += o->tag() == name_of(TagsEnum::ButtonSound);
    return n;
  }
  int clicks() { return world.find_first<ButtonSound>()->audioSource->plays(); }

  engine::Audio audio{engine::Audio::Def{.open_device = false}};
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
};

TEST_F(StartSwitches, SoundStoredOffIsSilentFromLaunchAndTheSwitchShowsItThenTurnsItOn) {
  // Stored before the load, because the volume is checked right after launch with no switch
  // touched.
  game.store.set_string("sound", "off");
  load(scenes::kStartScene);
  EXPECT_EQ(audio.master_volume(), 0);
  EXPECT_EQ(image_of("SoundSwitch"), "sprites/ui/sound_off.svg");
  EXPECT_EQ(image_of("VibrationSwitch"), "sprites/ui/vibration_on.svg");

  press("SoundSwitch");
  EXPECT_EQ(game.store.get_string("sound"), "on");
  EXPECT_EQ(audio.master_volume(), 1);
  EXPECT_EQ(image_of("SoundSwitch"), "sprites/ui/sound_on.svg");
  EXPECT_EQ(clicks(), 1) << "the click comes after the change, so turning sound on is heard";
}

TEST_F(StartSwitches, EveryLoadOfTheStartSceneKeepsOneButtonSoundThatEveryScenesButtonsPlay) {
  load(scenes::kStartScene);
  ASSERT_EQ(button_sound_objects(), 1);
  press("ShopButton");
  ASSERT_EQ(world.current_scene(), scenes::kShopScene);
  press("BackButton");
  ASSERT_EQ(world.current_scene(), scenes::kStartScene);
  load(scenes::kStartScene);
  EXPECT_EQ(button_sound_objects(), 1);

  press("HeadsButton");
  ASSERT_EQ(world.current_scene(), scenes::kHeadsScene);
  EXPECT_EQ(world.find("BackButton")->get<engine::AudioSource>(), nullptr)
      << "no button keeps a click of its own";
  press("BackButton");
  // Four taps give four plays. The extra load in between adds none and does not start the count
  // again.
  EXPECT_EQ(clicks(), 4) << "the shop's, back, the heads', back: all through the one click";
}

}  // namespace
}  // namespace po
