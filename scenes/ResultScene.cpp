#include "scenes/ResultScene.h"

#include <string>

#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/SetRezult.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoSelectScenes.h"
#include "shell/Restart.h"

namespace po::scenes {

void build_result_scene(engine::World& world) {
  make_camera(world);
  make_backdrop(world);

  // The back key leads to the start scene, like the "Menu" button.
  world.create_object("BackKey").add<CloseSceneESC>(kStartScene);

  engine::Object& plate = make_ui_image(world, nullptr, "TitlePlate", "sprites/title_plate.svg",
                                        {270, 160, 440, 184}, 0);
  engine::UiText& title = add_ui_text(plate, localised(world, "Game over"), {270, 153, 400, 70}, 50,
                                      kTitleGold, true, 1);
  title.outline = 3;
  title.outline_color = kInk;

  engine::Object& card =
      make_card(world, nullptr, "ResultCard",
                {.rect = {270, 440, 420, 330}, .opacity = 235, .corner_radius = 30});
  add_ui_text(card, localised(world, "Your time"), {270, 318, 380, 36}, 26, kCream, false, 2);

  engine::UiText& last =
      make_ui_text(world, nullptr, "Last", "0", {270, 410, 380, 130}, 112, kAmber, true, 3);
  last.outline = 4;
  last.outline_color = kInk;
  make_ui_text(world, nullptr, "SecondsLabel", localised(world, "seconds"), {270, 488, 380, 30}, 22,
               kCream, false, 2);

  engine::Object& divider = world.create_object("Divider");
  auto& line = divider.add<engine::UiPanel>();
  line.rect = {270, 522, 320, 3};
  line.color = with_alpha(kCardLine, 160);
  line.corner_radius = 1.5f;
  line.order = 2;

  make_ui_image(world, nullptr, "BestStarLeft", "sprites/ui/star.svg", {150, 562, 40, 40}, 3);
  make_ui_image(world, nullptr, "BestStarRight", "sprites/ui/star.svg", {390, 562, 40, 40}, 3);
  engine::UiText& best =
      make_ui_text(world, nullptr, "Best", "", {270, 562, 200, 46}, 34, kScoreGold, true, 3);
  best.outline = 2;
  best.outline_color = kInk;

  engine::Object& results = world.create_object("Results");
  auto& set_rezult = results.add<SetRezult>();
  set_rezult.last = &last;
  set_rezult.best = &best;

  engine::Object& restart_button = make_button(world, "Restart", "sprites/button_wide.svg",
                                               {270, 722}, {320, 96}, localised(world, "Restart"));
  auto& restart = restart_button.add<Restart>();
  on_click_with_sound(restart_button, [&restart] { restart.Rest(); });

  engine::Object& menu_button = make_button(world, "MenuButton", "sprites/button_wide.svg",
                                            {270, 832}, {240, 80}, localised(world, "Menu"));
  auto& go = menu_button.add<GoSelectScenes>();
  go.sceneId = kStartScene;
  on_click_with_sound(menu_button, [&go] { go.Go(); });
}

}  // namespace po::scenes
