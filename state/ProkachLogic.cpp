#include "state/ProkachLogic.h"

#include <algorithm>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"
#include "state/AddMoney.h"
#include "state/Economic.h"
#include "state/MoneyLvl.h"
#include "state/PowerUpLevels.h"

namespace po {

namespace {

// `text` with "{0}", "{1}" and "{2}" replaced by the numbers, so a translation may put them
// where its language wants them.
std::string filled(std::string text, std::initializer_list<int> numbers) {
  int index = 0;
  for (int n : numbers) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), std::to_string(n));
  }
  return text;
}

// The price label sits on the first child of the buy button's object.
engine::UiText* price_label(const engine::UiButton* button) {
  if (!button || button->object().children().empty())
    return nullptr;
  return button->object().children().front()->get<engine::UiText>();
}

}  // namespace

void ProkachLogic::on_started() {
  setLvl();
  checkMoney();
}

void ProkachLogic::setLvl() {
  for (const Slot& s : slots()) show_level(s);
  for (const Slot& s : slots()) {
    if (engine::UiText* price = price_label(s.button))
      price->text = std::to_string(price_after(level(s.power)));
  }
}

void ProkachLogic::checkMoney() {
  const int coins = stored_balance(world());
  // The star, then the snowflake, then the bomb; each stands on its own.
  for (PowerUp p : {PowerUp::star, PowerUp::snow, PowerUp::bomb}) check(slot(p), coins);
}

void ProkachLogic::AddBombLVL() {
  buy(PowerUp::bomb);
}

void ProkachLogic::AddSnowLVL() {
  buy(PowerUp::snow);
}

void ProkachLogic::AddStarLVL() {
  buy(PowerUp::star);
}

int ProkachLogic::level(PowerUp p) const {
  return PowerUpLevels::level_of(prefs(world()).get_int(name_of(slot(p).key)));
}

int ProkachLogic::price_after(int level) {
  if (level >= Economic::maxLevel)
    return Economic::lvl21;
  const auto it = MoneyLvl::_money.find(std::max(level, 0) + 1);
  return it == MoneyLvl::_money.end() ? 0 : it->second;
}

std::string ProkachLogic::gain_text(engine::World& world, PowerUp p, int stored) {
  const bool seconds = p != PowerUp::bomb;
  const int level = PowerUpLevels::level_of(stored);
  const int now = PowerUpLevels::strength(level);
  if (level >= Economic::maxLevel) {
    return filled(seconds ? localised(world, "Fully upgraded: {0} s")
                          : localised(world, "Fully upgraded: {0} objects"),
                  {now});
  }
  // The next level that changes anything: the next one, or the one after it.
  int next_level = level + 1;
  if (PowerUpLevels::strength(next_level) == now)
    ++next_level;
  const int next = PowerUpLevels::strength(next_level);
  if (next_level == level + 1) {
    return filled(seconds ? localised(world, "Next level: {0} s → {1} s")
                          : localised(world, "Next level: {0} → {1} objects"),
                  {now, next});
  }
  return filled(seconds ? localised(world, "At level {2}: {0} s → {1} s")
                        : localised(world, "At level {2}: {0} → {1} objects"),
                {now, next, next_level});
}

std::array<ProkachLogic::Slot, 3> ProkachLogic::slots() const {
  return {slot(PowerUp::bomb), slot(PowerUp::snow), slot(PowerUp::star)};
}

ProkachLogic::Slot ProkachLogic::slot(PowerUp p) const {
  switch (p) {
    case PowerUp::bomb:
      return {p, TagsPrefs::bomblvl, "bomb", bombbut, bomblvl, bombAnim, bombGm, bomb_card};
    case PowerUp::snow:
      return {p, TagsPrefs::snowlvl, "snow", snowbut, snowlvl, snowAnim, snowGm, snow_card};
    case PowerUp::star:
      break;
  }
  return {p, TagsPrefs::starlvl, "star", starbut, starlvl, starAnim, starGm, star_card};
}

void ProkachLogic::buy(PowerUp p) {
  const Slot s = slot(p);
  const int lvl = level(p);
  const int price = price_after(lvl);
  if (stored_balance(world()) < price || lvl >= Economic::maxLevel)
    return;
  // Without the wallet there is no way to pay: a level is never given away.
  if (!addMoney) {
    debug_log(world()).write("ProkachLogic: no wallet to pay with; nothing bought");
    return;
  }
  // The coins and the level are stored together: the game killed in between can never take
  // the one without the other. The wallet refreshes this panel once already, with the old level
  // and the new balance.
  PreferenceStore& store = prefs(world());
  PreferenceStore::Batch purchase(store);
  addMoney->Del(price);
  store.set_int(name_of(s.key), lvl + 1);
  purchase.commit();
  world().emit("level_bought", {{"power_up", s.name}, {"level", lvl + 1}, {"price", price}});
  celebrate(s);
  setLvl();
  checkMoney();
}

void ProkachLogic::show_level(const Slot& s) {
  const int lvl = level(s.power);
  if (s.label)
    s.label->text = localised(world(), "Level") + " " + std::to_string(lvl);
  if (s.card.gain)
    s.card.gain->text = gain_text(world(), s.power, lvl);
  if (s.card.meter) {
    // The fill grows from the track's left edge, which stays put.
    const float left = s.card.meter->rect.x - s.card.meter->rect.width * 0.5f;
    const float width =
        s.card.meter_width * static_cast<float>(lvl) / static_cast<float>(Economic::maxLevel);
    s.card.meter->rect.width = width;
    s.card.meter->rect.x = left + width * 0.5f;
  }
}

void ProkachLogic::check(const Slot& s, int coins) {
  const int lvl = level(s.power);
  const bool at_max = lvl >= Economic::maxLevel;
  const bool can_pay = !at_max && coins >= price_after(lvl);
  if (s.button) {
    s.button->interactable = can_pay;
    // At the maximum the buy button gives its place to the "MAX" badge.
    if (s.card.maxed)
      s.button->object().set_active(!at_max);
  }
  if (s.card.maxed)
    s.card.maxed->set_active(at_max);
  if (at_max && s.label)
    s.label->text = localised(world(), "MAX");
  if (s.anim)
    s.anim->set_bool(kBuyFlag, can_pay);
  if (s.gm)
    s.gm->set_active(!at_max && !can_pay);
}

void ProkachLogic::celebrate(const Slot& s) {
  if (!efect || !canvast)
    return;
  engine::Object& copy = world().instantiate(efect, canvast);
  // Where the bought card is: the buy button's parent.
  if (s.button) {
    const engine::Object* card = s.button->object().parent();
    copy.set_world_position((card ? *card : s.button->object()).world_position());
  }
  world().destroy(copy, kEfectSeconds);
}

}  // namespace po
