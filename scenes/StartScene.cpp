#include <string>

#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiText.h"
#include "gameplay/GetHead.h"
#include "platform/Localisation.h"
#include "rewards/OnNewHeadOpen.h"
#include "rewards/SetHead.h"
#include "scenes/AttractKit.h"
#include "scenes/GiftAndSwitches.h"
#include "scenes/HeadCatalogue.h"
#include "scenes/HowToPlayPanel.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsScene.h"
#include "scenes/StatsScene.h"
#include "scenes/WalletKit.h"
#include "scenes/WheelButton.h"
#include "services/AdsVieu.h"
#include "services/GoogleAdsInitialize.h"
#include "services/NotificationsControl.h"
#include "services/PlayGames.h"
#include "services/ShowAchivments.h"
#include "services/ShowLeaderBoard.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoPlayScn.h"
#include "shell/GoSelectScenes.h"
#include "shell/MenuOrbit.h"
#include "shell/PlayMenuMusic.h"
#include "shell/Reset.h"
#include "shell/TestStart.h"
#include "state/TagsEnum.h"

namespace po::scenes {

namespace {

std::string tag(TagsEnum t) {
  return std::string(name_of(t));
}

// The six objects that live from launch to exit. Each one checks on creation whether an older
// copy already exists (this scene may load again) and removes itself if so.
void make_survivors(engine::World& world) {
  engine::Object& ads = world.create_object("GoogleAds");
  ads.set_tag(tag(TagsEnum::Adds));
  ads.add<GoogleAdsInitialize>();
  // Every scene finds the heads' pictures and death bursts here, on the object that never goes.
  auto& heads = ads.add<GetHead>();
  heads._heads = head_sprites();
  heads._color = death_effect_templates();
  engine::Object& play_service = world.create_object("PlayService");
  play_service.set_tag(tag(TagsEnum::PlayService));
  play_service.add<PlayGames>();
  engine::Object& notifications = world.create_object("Notifications");
  notifications.set_tag(tag(TagsEnum::Notifications));
  notifications.add<NotificationsControl>();
  make_button_sound(world);
  add_menu_music(make_survivor(world, "MenuMusic", tag(TagsEnum::MenuMusic)));
  make_survivor(world, "Localization", tag(TagsEnum::Localization));
}

// The way to the heads collection: a round button beside "How to play" showing the head worn
// now, with a "New!" badge after a run that opened a head.
void make_heads_button(engine::World& world) {
  constexpr engine::UiRect kButton{474, 800, 84, 84};
  engine::Object& button = make_button(world, nullptr, "HeadsButton",
                                       {.sprite = "sprites/button_small.svg",
                                        .centre = kButton.centre(),
                                        .size = {kButton.width, kButton.height}});
  auto& go = button.add<GoSelectScenes>();
  go.sceneId = kHeadsScene;
  on_click_with_sound(button, [&go] { go.Go(); });
  engine::Object& icon = make_ui_image(world, &button, "HeadsIcon",
                                       {.sprite = "sprites/heads/head_00.svg",
                                        .rect = {kButton.x, kButton.y - 8, 54, 54},
                                        .order = 11});
  icon.add<SetHead>(SetHead::kImage);
  // Its name across the rim, as the shop's button has it: clear of the row below.
  make_ui_text(world, &button, "HeadsCaption",
               {.text = localised(world, "Heads"),
                .rect = {kButton.x, kButton.y + 31, 110, 24},
                .font_size = 17,
                .bold = true,
                .order = 12,
                .outline = 2.5f});

  engine::Object& marker = make_ui_image(world, &button, "NewHeadMarker",
                                         {.sprite = "sprites/ui/new_badge.svg",
                                          .rect = {kButton.x + 30, kButton.y - 32, 44, 44},
                                          .order = 12});
  make_ui_text(world, &marker, "NewHeadMarkerLabel",
               {.text = localised(world, "New!"),
                .rect = {kButton.x + 30, kButton.y - 33, 44, 20},
                .font_size = 13,
                .color = kWhite,
                .bold = true,
                .order = 13,
                .shadow = false});
  marker.set_active(false);
  button.add<OnNewHeadOpen>().gameObject = &marker;
}

}  // namespace

void build_start_scene(engine::World& world) {
  make_survivors(world);
  world.create_object("PlayMenuMusic").add<PlayMenuMusic>();
  make_camera(world);
  make_backdrop(world);

  // The title: the game's name on its plate, over a pumpkin resting on its orbit. The plate
  // nearly spans the screen; its band (from 44 to 436 of the art's 480) holds the name, which
  // shrinks to the band's width less a margin when a language makes it longer.
  constexpr engine::UiRect kPlate{270, 212, 528, 220};
  constexpr float kBandWidth = kPlate.width * (436 - 44) / 480;
  engine::Object& plate = make_ui_image(world, nullptr, "TitlePlate",
                                        {.sprite = "sprites/title_plate.svg", .rect = kPlate});
  engine::UiText& title = add_ui_text(plate, {.text = localised(world, "Pumpkin Orbit"),
                                              .rect = {270, 203, kBandWidth - 36, 80},
                                              .font_size = 56,
                                              .color = kTitleGold,
                                              .bold = true,
                                              .order = 1,
                                              .shadow = false,
                                              .outline = 3});
  title.fit_width = true;

  const Orbit orbit = make_orbit(world, {0, -0.2f});
  orbit.rotor->set_local_rotation(45);
  orbit.rotor->add<MenuOrbit>();
  // The head that circles the orbit is the one the player wears.
  orbit.head->add<SetHead>(SetHead::kSprite);

  engine::Object& play = make_button(world, nullptr, "PlayButton",
                                     {.sprite = "sprites/button_wide.svg",
                                      .centre = {270, 700},
                                      .size = {320, 96},
                                      .label = text_key("Play")});
  auto& go = play.add<GoPlayScn>();
  go.sceneId = kPlayScene;
  on_click_with_sound(play, [&go] { go.Go(); });

  engine::Object& how_to = make_how_to_play(world);
  engine::Object& how_button = make_button(world, nullptr, "HowToButton",
                                           {.sprite = "sprites/button_wide.svg",
                                            .centre = {270, 800},
                                            .size = {260, 72},
                                            .label = text_key("How to play")});
  on_click_with_sound(how_button, [&how_to] { how_to.set_active(true); });
  make_heads_button(world);
  make_settings_button(world);
  make_wheel_button(world);

  // The upgrades shop: a round button with the shop's bag and its name across the rim, left of
  // "How to play" as the heads' button is right of it.
  constexpr engine::UiRect kShop{66, 800, 84, 84};
  engine::Object& shop = make_button(
      world, nullptr, "ShopButton",
      {.sprite = "sprites/button_small.svg", .centre = kShop.centre(), .size = {84, 84}});
  make_ui_image(
      world, &shop, "ShopIcon",
      {.sprite = "sprites/ui/shop_icon.svg", .rect = {kShop.x, kShop.y - 8, 62, 62}, .order = 11});
  make_ui_text(world, &shop, "ShopCaption",
               {.text = localised(world, "Shop"),
                .rect = {kShop.x, kShop.y + 31, 110, 24},
                .font_size = 17,
                .bold = true,
                .order = 12,
                .outline = 2.5f});
  auto& go_shop = shop.add<GoSelectScenes>();
  go_shop.sceneId = kShopScene;
  on_click_with_sound(shop, [&go_shop] { go_shop.Go(); });

  engine::Object& board = make_button(world, nullptr, "LeaderboardButton",
                                      {.sprite = "sprites/button_wide.svg",
                                       .centre = {146, 890},
                                       .size = {232, 68},
                                       .label = text_key("Best Times")});
  auto& show_board = board.add<ShowLeaderBoard>();
  on_click_with_sound(board, [&show_board] { show_board.OnLeaderBoard(); });
  engine::Object& trophies = make_button(world, nullptr, "AchievementsButton",
                                         {.sprite = "sprites/button_wide.svg",
                                          .centre = {394, 890},
                                          .size = {232, 68},
                                          .label = text_key("Achievements"),
                                          .label_size = 24});  // the menu's longest label
  auto& show_trophies = trophies.add<ShowAchivments>();
  on_click_with_sound(trophies, [&show_trophies] { show_trophies.OnLeaderBoard(); });

  // Without a pointer: the focus starts on Play, which the pad's Start also presses.
  auto& focus = world.create_object("MenuFocus").add<engine::UiFocusRules>();
  focus.default_focus = play.get<engine::UiButton>();
  focus.start_button = focus.default_focus;

  // The back key leaves the game from here (the phone's back key does the same).
  world.create_object("BackKey").add<CloseSceneESC>(CloseSceneESC::kQuitGame);
  const auto* options = world.services().find<SceneOptions>();
  if (options && options->test_aids) {
    world.create_object("TestStart").add<TestStart>();
    world.create_object("Reset").add<Reset>();
  }

  engine::Object& counter = world.create_object("AdsView");
  counter.add<AdsVieu>();

  // After the test aids, which may overwrite the stored balance as they start.
  make_wallet_bar(world, nullptr);
  make_gift_and_switches(world);
  make_attract_mode(world);
  make_stats_button(world);
}

}  // namespace po::scenes
