/*
 * Builds the plate with make_button and hangs the mark, the amount and the coin on it as children,
 * placed in canvas coordinates worked out from def.centre and def.size, so the row follows another
 * place or size.
 */
#include "scenes/AdCoinsButton.h"

#include "engine/UiText.h"
#include "scenes/SceneKit.h"
#include "services/RevardCoinsADD.h"

namespace po::scenes {

RevardCoinsADD& make_ad_coins_button(engine::World& world, engine::Object* parent, std::string name,
                                     const AdCoinsButtonDef& def) {
  engine::Object& button = make_button(world, parent, std::move(name),
                                       {.sprite = "sprites/button_wide.svg",
                                        .centre = def.centre,
                                        .size = def.size,
                                        .order = def.order});
  // The icons and the font scale with the height: at the default 70 the mark is 39.2 square and
  // the font size 32.2.
  const float h = def.size.y;
  const float left = def.centre.x - def.size.x / 2;
  const float face = def.centre.y - h * 0.04f;  // the plate's face sits above its shadow
  // With the default size at centre x 270, left is 152 and the mark's middle 195.4, so it ends at
  // 215, before the label's box starts at 222.8.
  make_ui_image(world, &button, "AdMark",
                {.sprite = "sprites/ui/icon_ad.svg",
                 .rect = {left + h * 0.62f, face, h * 0.56f, h * 0.56f},
                 .order = def.order + 1});
  // On a child, as a price is: a number, not words to translate.
  engine::UiText& label = make_ui_text(world, &button, "AdCoinsLabel",
                                       {.text = "+0",
                                        .rect = {def.centre.x, face, def.size.x * 0.4f, h},
                                        .font_size = h * 0.46f,
                                        .color = kButtonLabel,
                                        .bold = true,
                                        .order = def.order + 1,
                                        .shadow = false});
  make_ui_image(world, &button, "AdCoin",
                {.sprite = "sprites/ui/coin_icon.svg",
                 .rect = {def.centre.x + def.size.x / 2 - h * 0.62f, face, h * 0.5f, h * 0.5f},
                 .order = def.order + 1});
  // Added to the button's own object, so a caller reaches the plate through coins.object() to bind
  // its click.
  auto& coins = button.add<RevardCoinsADD>();
  coins.coinText = &label;
  return coins;
}

}  // namespace po::scenes
