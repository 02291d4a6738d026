#pragma once

#include <functional>
#include <string>

#include "engine/UiRect.h"
#include "engine/World.h"
#include "platform/Localisation.h"

namespace po {
class AddMoney;
class AddMoneyEfect;
class ChechMoney;
}  // namespace po

namespace po::scenes {

// The wallet's pieces, shared by every scene that shows or spends coins.

// The coin balance in a bar at the top left of the screen: a coin and the number, on a small
// card. It stays clear of the play scene's score (centred at the top) and of the start scene's
// title plate (below it).
struct WalletBarDef {
  engine::UiRect rect = {92, 36, 160, 52};
  int order = 40;
  // The copies of the gain and spending animations draw above the bar, and the popup above
  // both.
};
// A new object named "AddMoney", child of `parent` (null for a root object), with its wallet
// fully wired: the balance label, the "+N" gain and the flying-coins spending templates and the
// coin and spending sounds.
AddMoney& make_wallet_bar(engine::World& world, engine::Object* parent,
                          const WalletBarDef& def = {});

// The gain's copy: a "+N" text (empty until the wallet fills it) that pops in under the
// balance, rises towards it and fades out within the copy's two seconds.
engine::Template coin_gain_template(engine::UiRect balance_rect, int order);
// The spending's copy: its first child carries a one-shot particle system of coins bursting out
// of the bar's coin; the wallet sets its maximum to the amount spent.
engine::Template coin_spend_template(engine::UiRect icon_rect);

// The reward popup: a veil that takes every press, a card with "+N" and the collect button
// named "CollectButton". It starts hidden; its user sets Coins and makes it active. The back
// key collects too: a reward shown is never lost by backing out.
struct RewardPopupDef {
  AddMoney* addMoney = nullptr;
  std::string title = text_key("Reward");
  int order = 120;
};
AddMoneyEfect& make_reward_popup(engine::World& world, engine::Object* parent,
                                 const RewardPopupDef& def = {});

// What a buy button shows while the balance cannot pay: a plate reading "Not enough coins" in
// its rectangle; when `go` is set the plate is a button that does it (for instance opening a way
// to earn coins).
struct CannotPayDef {
  engine::UiRect rect = {};
  int order = 20;
  std::function<void()> go = {};
};
engine::Object& make_cannot_pay(engine::World& world, engine::Object* parent,
                                const CannotPayDef& def);

// A button that shows a price: its plate, the price label ("0" until set) as its first child and
// a coin at its left end.
struct PriceButtonDef {
  engine::UiRect rect = {};
  int order = 10;
  float price_font_size = 0;  // logical pixels; 0: 0.42 of the height
};
engine::Object& make_price_button(engine::World& world, engine::Object* parent, std::string name,
                                  const PriceButtonDef& def);

// A buy button: a price button (make_price_button), a ChechMoney and, hidden, its
// cannot-pay plate as GoScnBut, a ribbon just under the button. CheMoney sets the price, and
// either the button takes presses or it greys and the ribbon shows.
struct BuyButtonDef {
  engine::UiRect rect = {};
  int order = 10;
  float price_font_size = 0;
  std::function<void()> go_when_short = {};  // the cannot-pay plate's click; none when empty
};
ChechMoney& make_buy_button(engine::World& world, engine::Object* parent, std::string name,
                            const BuyButtonDef& def);

}  // namespace po::scenes
