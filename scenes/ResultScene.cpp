/*
 * Lays out what the player sees after a run: backdrop, title, a card with two times, two ways on
 * and a coins button. The builder only creates and wires objects; the work happens later in the
 * components it adds. SetRezult is handed pointers to the two number texts, LeanTextAdd holds the
 * key of a fixed label, and the button closures refer to a component on the button itself. Texts
 * and buttons therefore have to exist before whatever points at them.
 */
#include "scenes/ResultScene.h"

#include <string>

#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/SetRezult.h"
#include "platform/Localisation.h"
#include "scenes/AdCoinsButton.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/WalletKit.h"
#include "services/RevardCoinsADD.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoSelectScenes.h"
#include "shell/LeanTextAdd.h"
#include "shell/PlayMenuMusic.h"
#include "shell/Restart.h"

namespace po::scenes {

void build_result_scene(engine::World& world) {
  make_camera(world);
  make_backdrop(world);
  // The run's theme has stopped; the menu waltz comes back with the results.
  world.create_object("PlayMenuMusic").add<PlayMenuMusic>();

  // The back key leads to the start scene, like the "Menu" button.
  world.create_object("BackKey").add<CloseSceneESC>(kStartScene);

  // A rectangle is given by its centre and size, so the plate spans y 68 to 252. The words are
  // centred at 153 instead of 160 to sit on the ribbon's band.
  engine::Object& plate =
      make_ui_image(world, nullptr, "TitlePlate",
                    {.sprite = "sprites/title_plate.svg", .rect = {270, 160, 440, 184}});
  // The fixed labels of this scene take their text when they start.
  engine::UiText& title = add_ui_text(plate, {.rect = {270, 153, 330, 70},
                                              .font_size = 50,
                                              .color = kTitleGold,
                                              .bold = true,
                                              .order = 1,
                                              .outline = 3});
  title.fit_width = true;  // a longer translation shrinks to stay on the plate
  // The text above was made without words, so this key is what the title gets them from.
  title.object().add<LeanTextAdd>().tag = text_key("Game over");

  // Centred at 440 and 330 high, the card covers y 275 to 605, which takes in the pieces from
  // "Your time" to the best time. It draws at order 0, so what lies on it uses 2 and 3.
  engine::Object& card =
      make_card(world, nullptr, "ResultCard",
                {.rect = {270, 440, 420, 330}, .opacity = 235, .corner_radius = 30});
  // Translated right here and put on the card object itself, unlike the title and "seconds", which
  // only hold a key.
  add_ui_text(card, {.text = localised(world, "Your time"),
                     .rect = {270, 318, 380, 36},
                     .font_size = 26,
                     .order = 2});

  engine::UiText& last = make_ui_text(world, nullptr, "Last",
                                      {.text = "0",
                                       .rect = {270, 410, 380, 130},
                                       .font_size = 112,
                                       .color = kAmber,
                                       .bold = true,
                                       .order = 3,
                                       .outline = 4});
  make_ui_text(world, nullptr, "SecondsLabel",
               {.rect = {270, 488, 380, 30}, .font_size = 22, .order = 2})
      .object()
      .add<LeanTextAdd>()
      .tag = text_key("seconds");

  // A radius of half the 3 pixel height rounds the ends. The line runs in the gap between the
  // seconds label, whose box ends at 503, and the best time, whose box starts at 539.
  engine::Object& divider = world.create_object("Divider");
  auto& line = divider.add<engine::UiPanel>();
  line.rect = {270, 522, 320, 3};
  line.color = with_alpha(kCardLine, 160);
  line.corner_radius = 1.5f;
  line.order = 2;

  // The stars stand 120 pixels either side of the middle. The best time's box is 200 wide, from
  // 170 to 370, and each 40 pixel star just touches its edge.
  make_ui_image(world, nullptr, "BestStarLeft",
                {.sprite = "sprites/ui/star.svg", .rect = {150, 562, 40, 40}, .order = 3});
  make_ui_image(world, nullptr, "BestStarRight",
                {.sprite = "sprites/ui/star.svg", .rect = {390, 562, 40, 40}, .order = 3});
  engine::UiText& best = make_ui_text(world, nullptr, "Best",
                                      {.rect = {270, 562, 200, 46},
                                       .font_size = 34,
                                       .color = kScoreGold,
                                       .bold = true,
                                       .order = 3,
                                       .outline = 2});

  engine::Object& results = world.create_object("Results");
  auto& set_rezult = results.add<SetRezult>();
  set_rezult.last = &last;
  set_rezult.best = &best;

  engine::Object& restart_button = make_button(world, nullptr, "Restart",
                                               {.sprite = "sprites/button_wide.svg",
                                                .centre = {270, 722},
                                                .size = {320, 96},
                                                .label = text_key("Restart")});
  // The closure keeps a reference to a component of the same button, so the two belong to one
  // object and neither should be moved elsewhere alone.
  auto& restart = restart_button.add<Restart>();
  on_click_with_sound(restart_button, [&restart] { restart.Rest(); });

  engine::Object& menu_button = make_button(world, nullptr, "MenuButton",
                                            {.sprite = "sprites/button_wide.svg",
                                             .centre = {270, 832},
                                             .size = {240, 80},
                                             .label = text_key("Menu")});
  auto& go = menu_button.add<GoSelectScenes>();
  go.sceneId = kStartScene;
  on_click_with_sound(menu_button, [&go] { go.Go(); });

  // The coins advertisement pays here, into the balance at the top left.
  make_wallet_bar(world, nullptr);
  RevardCoinsADD& coins =
      make_ad_coins_button(world, nullptr, "AddCoin", {.centre = {270, 912}, .size = {220, 64}});
  on_click_with_sound(coins.object(), [&coins] { coins.ShowRewardedCoin(); });

  // Without a pointer: the focus starts on Restart, which the pad's Start also presses.
  auto& focus = world.create_object("MenuFocus").add<engine::UiFocusRules>();
  // make_button puts a UiButton on what it makes, so this lookup finds one.
  focus.default_focus = restart_button.get<engine::UiButton>();
  focus.start_button = focus.default_focus;
}

}  // namespace po::scenes
