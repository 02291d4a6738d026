/*
 * Writes the price on the button's label, then compares it with the stored balance to decide what
 * can be pressed.
 */
#include "state/ChechMoney.h"

#include <string>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "state/AddMoney.h"

namespace po {

void ChechMoney::CheMoney(int price) {
  if (!object().children().empty()) {
    if (auto* label = object().children().front()->get<engine::UiText>())
      label->text = std::to_string(price);
  }
  const bool affordable = stored_balance(world()) >= price;
  if (auto* button = object().get<engine::UiButton>())
    button->interactable = affordable;
  // At a price of 250, a balance of 249 shows this object and 250 hides it.
  if (GoScnBut)
    GoScnBut->set_active(!affordable);
}

}  // namespace po
