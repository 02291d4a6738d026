#include <string>

#include "engine/AudioSource.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "services/AdsVieu.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "shell/MenuOrbit.h"
#include "state/TagsEnum.h"

namespace po::scenes {

namespace {

constexpr engine::Color kTitleColour{255, 210, 90, 255};
constexpr engine::Color kHintColour{239, 230, 210, 255};

std::string tag(TagsEnum t) {
  return std::string(name_of(t));
}

// The six objects that live from launch to exit. Each one checks on creation whether an older
// copy already exists (this scene may load again) and removes itself if so.
void make_survivors(engine::World& world) {
  engine::Object& ads = world.create_object("GoogleAds");
  ads.set_tag(tag(TagsEnum::Adds));
  ads.add<GoogleAdsInitialize>();
  make_survivor(world, "PlayService", tag(TagsEnum::PlayService));
  make_survivor(world, "Notifications", tag(TagsEnum::Notifications));
  make_survivor(world, "ButtonSound", tag(TagsEnum::ButtonSound));
  make_survivor(world, "MenuMusic", tag(TagsEnum::MenuMusic));
  make_survivor(world, "Localization", tag(TagsEnum::Localization));
}

}  // namespace

void build_start_scene(engine::World& world) {
  make_survivors(world);
  make_camera(world);
  make_backdrop(world);

  // The title: the game's name on its plate, over a pumpkin resting on its orbit.
  engine::Object& plate = world.create_object("TitlePlate");
  auto& plate_image = plate.add<engine::UiImage>();
  plate_image.sprite = "sprites/title_plate.svg";
  plate_image.rect = {270, 210, 480, 200};
  auto& title = plate.add<engine::UiText>();
  title.text = "Pumpkin Orbit";
  title.rect = {270, 202, 400, 80};
  title.font_size = 56;
  title.bold = true;
  title.color = kTitleColour;
  title.outline = 3;
  title.outline_color = {40, 14, 60, 255};
  title.order = 1;

  engine::Object& rotor = *make_orbit(world, {0, -0.2f}).rotor;
  rotor.set_local_rotation(45);
  rotor.add<MenuOrbit>();

  engine::Object& play =
      make_button(world, "PlayButton", "sprites/button_wide.svg", {270, 740}, {320, 96}, "Play");
  auto& click = play.add<engine::AudioSource>();
  click.clip = "sounds/ui_click.wav";
  play.get<engine::UiButton>()->on_click.push_back([&world, &click] {
    click.play();
    if (auto* ads = GetAdds::Get(world))
      ads->GameOver();
  });

  make_text(world, "Hint", "Turn left or right to dodge what falls", {270, 822}, 24, kHintColour);

  engine::Object& counter = world.create_object("AdsView");
  counter.add<AdsVieu>();
}

}  // namespace po::scenes
