/*
 * Builds the coin-related pieces of a scene's interface: the balance bar, the reward popup and the
 * buttons that show a price. Each builder creates its objects, wires a gameplay component to them
 * by address and returns that component or the object, so the behaviour itself runs in the
 * component. The bar also hands its wallet two templates, which build a fresh animation object
 * each time they are run. The popup pays into whichever wallet the caller passes in, and a buy
 * button is a price button joined to a hidden plate that gives the reason when the balance falls
 * short. Pieces that start hidden are switched off as the last step of their builder.
 */
#include "scenes/WalletKit.h"

#include <utility>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/UiButton.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "gameplay/AnnouncePop.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"
#include "state/ChechMoney.h"

namespace po::scenes {

namespace {

constexpr const char* kCoinIcon = "sprites/ui/coin_icon.svg";

// The world point under a logical screen point, as the scene's camera shows it. Without a
// camera nothing is drawn, and any point will do.
engine::Vec2 world_at(engine::World& world, engine::Vec2 screen) {
  const engine::Camera* camera = engine::Camera::main(world);
  return camera ? camera->screen_to_world(screen) : engine::Vec2{};
}

// The coin's square at the left end of the bar, and the balance's rectangle filling the rest.
engine::UiRect icon_rect_of(const engine::UiRect& bar) {
  // A rectangle's x and y are its centre, so the bar's left edge is x minus half the width. The
  // coin sits half a bar height in from there, plus 2 pixels. For a bar of {92, 36, 160, 52} that
  // gives 92 - 80 + 26 + 2 = 40 with a side of 40.56, so the coin spans about 20 to 60.
  const float side = bar.height * 0.78f;
  return {bar.x - bar.width * 0.5f + bar.height * 0.5f + 2, bar.y, side, side};
}
// The left edge skips one bar height, the coin's share, plus 6 pixels, and the right edge stops 12
// short of the bar's end. A bar of {92, 36, 160, 52} gives 70 to 160, so centre 115 and width 90.
// The width is the bar's width less its height less 18, so the bar must be wider than its height
// plus 18 or nothing is left for the number.
engine::UiRect balance_rect_of(const engine::UiRect& bar) {
  const float left = bar.x - bar.width * 0.5f + bar.height + 6;
  const float right = bar.x + bar.width * 0.5f - 12;
  return {(left + right) * 0.5f, bar.y, right - left, bar.height};
}

}  // namespace

AddMoney& make_wallet_bar(engine::World& world, engine::Object* parent, const WalletBarDef& def) {
  // The wallet's object stays at the world's origin, so the spending burst's emitter (placed in
  // world units under the bar's coin) lands where the coin is drawn.
  engine::Object& root = world.create_object("AddMoney", parent);
  // Half the height as corner radius makes the card's ends full half circles. The card takes the
  // base order, the coin and number one above it, and the gain text five above.
  make_card(world, &root, "WalletCard",
            {.rect = def.rect,
             .opacity = 220,
             .corner_radius = def.rect.height * 0.5f,
             .order = def.order});
  const engine::UiRect icon = icon_rect_of(def.rect);
  make_ui_image(world, &root, "WalletCoin",
                {.sprite = kCoinIcon, .rect = icon, .order = def.order + 1});
  const engine::UiRect balance = balance_rect_of(def.rect);
  engine::UiText& label = make_ui_text(world, &root, "WalletBalance",
                                       {.text = "0",
                                        .rect = balance,
                                        .font_size = def.rect.height * 0.54f,
                                        .color = kScoreGold,
                                        .bold = true,
                                        .order = def.order + 1,
                                        .outline = 2});
  // Left alignment keeps the first digit beside the coin however long the number grows.
  label.align = engine::UiText::Align::Left;

  auto& coin_sound = root.add<engine::AudioSource>();
  coin_sound.clip = "sounds/coin.wav";
  auto& spend_sound = root.add<engine::AudioSource>();
  spend_sound.clip = "sounds/spend.wav";

  // The wallet holds the addresses of the label and both sound sources, which belong to this
  // object or its child, so removing one of them alone would leave the wallet pointing at nothing.
  auto& wallet = root.add<AddMoney>();
  wallet.cointext = &label;
  wallet.coinSound = &coin_sound;
  wallet.spendSound = &spend_sound;
  // Both templates take copies of the rectangles as they are now, so moving the bar later does not
  // move its animations.
  wallet.textAnim = coin_gain_template(balance, def.order + 5);
  wallet.coinAnim = coin_spend_template(icon);
  return wallet;
}

engine::Template coin_gain_template(engine::UiRect balance_rect, int order) {
  return [balance_rect, order](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("CoinGain");
    // Just under the balance, on the side of the number, rising up into the bar as it fades.
    const engine::UiRect rect{balance_rect.x, balance_rect.y + balance_rect.height + 14, 120,
                              balance_rect.height};
    add_ui_text(root, {.rect = rect,
                       .font_size = balance_rect.height * 0.62f,
                       .color = kTitleGold,
                       .bold = true,
                       .order = order,
                       .outline = 2.5f});
    auto& pop = root.add<AnnouncePop>();
    pop.grow_seconds = 0.22f;
    pop.fade_from = 0.45f;
    // The fade fills the time left after its start, so it ends together with the copy's life;
    // changing the start alone keeps the two in step.
    pop.fade_seconds = static_cast<float>(AddMoney::kAnimSeconds) - pop.fade_from;
    // The text starts one height plus 14 below the balance's centre and rises one height plus 10,
    // so it ends 4 pixels short of that centre. With a height of 52 and a centre at 36, it goes
    // from 102 up to 40.
    pop.rise_pixels = balance_rect.height + 10;
    return root;
  };
}

// The rectangle is in logical screen pixels but particles live in world units, so the point is
// converted inside the template. Each copy therefore uses the camera as it stands when the coins
// are spent, not when the bar was built.
engine::Template coin_spend_template(engine::UiRect icon_rect) {
  return [icon_rect](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("CoinSpend");
    engine::Object& burst = world.create_object("Coins", &root);
    burst.set_local_position(world_at(world, icon_rect.centre()));
    auto& coins = burst.add<engine::ParticleSystem>();
    engine::ParticleSystem::Def& d = coins.def;
    // Everything at once: as many coins as the maximum allows, which the wallet sets to the
    // amount spent.
    d.burst = 1 << 20;
    d.rate = 0;
    d.looping = false;
    d.duration = 0.05f;
    d.lifetime_min = 0.6f;
    d.lifetime_max = 1.2f;
    d.speed_min = 2.0f;
    d.speed_max = 6.5f;
    d.direction = -60;  // down and to the right, into the screen, away from its corner
    d.spread = 140;
    d.gravity = {0, -5};
    d.emit_radius = 0.12f;
    d.start_size = 0.26f;
    d.end_size = 0.14f;
    d.end_color = {255, 255, 255, 0};
    d.sprite = "sprites/pickups/coin.svg";
    // Starts at zero, and the wallet raises it for each copy. As the burst asks for far more, this
    // cap alone decides the count: 30 coins spent throw 30 particles.
    d.max_particles = 0;
    coins.sorting_layer = kFront;
    coins.order = 20;
    return root;
  };
}

AddMoneyEfect& make_reward_popup(engine::World& world, engine::Object* parent,
                                 const RewardPopupDef& def) {
  engine::Object& root = world.create_object("AddMoneyEfect", parent);
  // A veil over the whole screen that takes every press, so nothing under the popup reacts.
  auto& veil = root.add<engine::UiPanel>();
  veil.rect = {engine::Input::kScreenWidth * 0.5f, engine::Input::kScreenHeight * 0.5f,
               engine::Input::kScreenWidth, engine::Input::kScreenHeight};
  veil.color = {8, 4, 22, 190};
  veil.corner_radius = 0;
  veil.order = def.order;
  auto& catcher = root.add<engine::UiButton>();
  catcher.rect = veil.rect;
  // The veil covers the screen and has no action of its own, so keyboard and pad focus must skip
  // it and stay with the collect button.
  catcher.focusable = false;

  // In logical pixels the card spans 70 to 470 across and 280 to 660 down. The rows inside are
  // placed relative to its centre height, while their horizontal positions are fixed numbers, so
  // moving the card sideways means changing those too.
  constexpr engine::UiRect kCard{270, 470, 400, 380};
  make_card(world, &root, "RewardCard",
            {.rect = kCard, .order = def.order + 1, .inner_line_inset = 12});
  make_ui_text(world, &root, "RewardTitle",
               {.text = localised(world, def.title),
                .rect = {270, kCard.y - 130, 340, 56},
                .font_size = 36,
                .color = kTitleGold,
                .bold = true,
                .order = def.order + 3,
                .outline = 2});
  make_ui_image(world, &root, "RewardCoin",
                {.sprite = kCoinIcon, .rect = {170, kCard.y - 20, 84, 84}, .order = def.order + 3});
  engine::UiText& amount = make_ui_text(world, &root, "RewardAmount",
                                        {.text = "+0",
                                         .rect = {322, kCard.y - 20, 200, 90},
                                         .font_size = 64,
                                         .color = kScoreGold,
                                         .bold = true,
                                         .order = def.order + 3,
                                         .outline = 3});
  amount.align = engine::UiText::Align::Left;
  engine::Object& collect = make_button(world, &root, "CollectButton",
                                        {.sprite = "sprites/button_wide.svg",
                                         .centre = {270, kCard.y + 110},
                                         .size = {240, 80},
                                         .label = text_key("Collect"),
                                         .order = def.order + 3});
  // The click sound first, then AddMoneyEfect's own listener (bound when the popup first shows)
  // pays and hides.
  on_click_with_sound(collect, [] {});

  auto& effect = root.add<AddMoneyEfect>();
  effect.addMoney = def.addMoney;
  effect.addbut = collect.get<engine::UiButton>();
  effect.moneyText = &amount;
  auto& modal = root.add<engine::UiModal>();
  // Closing goes through the same call as collecting and reads the amount at that moment, so a
  // value set after the popup was built is the one paid.
  modal.on_close = [&effect] { effect.OnClick(effect.Coins()); };
  // The only thing to do here: Enter, Space or the pad's south button collect at once.
  modal.default_focus = effect.addbut;
  root.set_active(false);
  return effect;
}

engine::Object& make_cannot_pay(engine::World& world, engine::Object* parent,
                                const CannotPayDef& def) {
  engine::Object& plate = world.create_object("GoScnBut", parent);
  auto& face = plate.add<engine::UiPanel>();
  face.rect = def.rect;
  face.color = with_alpha(kCardFace, 235);
  face.corner_radius = def.rect.height * 0.3f;
  face.border_color = kCardLine;
  face.border_width = 3;
  face.order = def.order;
  make_ui_text(world, &plate, "GoScnButLabel",
               {.text = localised(world, "Not enough coins"),
                .rect = def.rect,
                .font_size = def.rect.height * 0.5f,
                .color = kCream,
                .bold = true,
                .order = def.order + 1,
                .wrap = true});
  // Without an action the plate gets no button at all and is only a notice.
  if (def.go) {
    plate.add<engine::UiButton>().rect = def.rect;
    on_click_with_sound(plate, def.go);
  }
  plate.set_active(false);
  return plate;
}

// No label is given to the button itself, because the price text added below takes that role and
// has to be the first child.
engine::Object& make_price_button(engine::World& world, engine::Object* parent, std::string name,
                                  const PriceButtonDef& def) {
  engine::Object& button = make_button(world, parent, std::move(name),
                                       {.sprite = "sprites/button_wide.svg",
                                        .centre = def.rect.centre(),
                                        .size = {def.rect.width, def.rect.height},
                                        .order = def.order});
  // The coin's side is half the height, and the price shifts right by 0.4 of it to make room. On a
  // 200 by 60 button the coin is 30 wide and centred 70 left of the middle, and the price is
  // centred 12 right of it.
  const float icon_side = def.rect.height * 0.5f;
  // The price first: whoever sets it writes into the first child's label.
  make_ui_text(
      world, &button, "Price",
      {.text = "0",
       .rect = {def.rect.x + icon_side * 0.4f, def.rect.y - 2, def.rect.width - icon_side,
                def.rect.height},
       .font_size = def.price_font_size > 0 ? def.price_font_size : def.rect.height * 0.42f,
       .color = kButtonLabel,
       .bold = true,
       .order = def.order + 1,
       .shadow = false});
  make_ui_image(world, &button, "PriceCoin",
                {.sprite = kCoinIcon,
                 .rect = {def.rect.x - def.rect.width * 0.5f + icon_side, def.rect.y - 2, icon_side,
                          icon_side},
                 .order = def.order + 1});
  return button;
}

// The plate hangs under the same parent as the button, not under the button, so hiding or removing
// the button does not take the plate with it.
ChechMoney& make_buy_button(engine::World& world, engine::Object* parent, std::string name,
                            const BuyButtonDef& def) {
  engine::Object& button = make_price_button(
      world, parent, std::move(name),
      {.rect = def.rect, .order = def.order, .price_font_size = def.price_font_size});
  auto& check = button.add<ChechMoney>();
  // A ribbon just under the plate, so the greyed price stays readable beside the reason.
  const engine::UiRect ribbon{def.rect.x, def.rect.y + def.rect.height * 0.5f + 14,
                              def.rect.width * 0.9f, 34};
  // The ribbon's centre lies 14 below the button's lower edge and half its height is 17, so it
  // overlaps the button by 3 pixels; the higher order draws it on top there.
  check.GoScnBut = &make_cannot_pay(
      world, parent, {.rect = ribbon, .order = def.order + 5, .go = def.go_when_short});
  return check;
}

}  // namespace po::scenes
