#pragma once

#include "engine/Behaviour.h"

namespace engine {
class UiButton;
class UiText;
}  // namespace engine

namespace po {

class AddMoney;

// The reward popup: shows "+N" and pays N coins into the wallet when its collect button is
// clicked, then hides itself. Its user (the timed gift, the wheel of fortune) sets Coins and
// then makes the popup's object active; each showing pays once, whatever the button sees.
class AddMoneyEfect : public engine::Behaviour {
 public:
  void on_started() override;
  void on_became_active() override;

  int Coins() const { return coins; }
  void Coins(int value) { coins = value; }

  // Pays `coinsCount` into addMoney and hides the popup. Does nothing while the popup is hidden
  // or once this showing has paid: a second click that reaches it in the same frame (pointer
  // and key together) never pays twice.
  void OnClick(int coinsCount);

  // Scene data, set in scene assembly.
  AddMoney* addMoney = nullptr;        // null: the popup hides without paying
  engine::UiButton* addbut = nullptr;  // the collect button; bound once, when first shown
  engine::UiText* moneyText = nullptr;

 private:
  void show();

  // The amount the popup pays; written by its user just before it shows the popup.
  int coins = 0;
  // Runtime state.
  bool bound_ = false;
  bool paid_ = false;  // this showing has paid
};

}  // namespace po
