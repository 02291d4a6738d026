#include "state/AddMoneyEfect.h"

#include <string>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "state/AddMoney.h"

namespace po {

void AddMoneyEfect::on_started() {
  // Bound here rather than at creation: scene assembly sets addbut after adding this, and the
  // popup starts only once, so the button gets exactly one listener however often it shows.
  if (addbut && !bound_) {
    bound_ = true;
    addbut->on_click.push_back([this] { OnClick(coins); });
  }
  show();
}

void AddMoneyEfect::on_became_active() {
  show();
}

void AddMoneyEfect::OnClick(int coinsCount) {
  if (paid_ || !object().active())
    return;
  paid_ = true;
  if (addMoney)
    addMoney->Add(coinsCount);
  object().set_active(false);
}

void AddMoneyEfect::show() {
  paid_ = false;
  if (moneyText)
    moneyText->text = "+" + std::to_string(coins);
}

}  // namespace po
