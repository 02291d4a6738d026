/*
 * Takes a buy press through to an opened head. RandomOpen looks up the tier, and StartRandom
 * refuses or pays, draws and stores the head, then hands over to RandOpen, a coroutine that only
 * plays out a result already stored. The lock state is read back from HeadPrefs whenever looks or
 * buttons are refreshed, so this class keeps no copy of it. The one piece of shared state is
 * revealing_: StartRandom sets it, and either the end of RandOpen or on_became_active clears it.
 */
#include "rewards/CheckUnlockHead.h"

#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/UiButton.h"
#include "engine/UiElement.h"
#include "engine/UiText.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"
#include "rewards/SetHead.h"
#include "state/AddMoney.h"
#include "state/ChechMoney.h"
#include "state/Economic.h"
#include "state/HeadPrefs.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

void set_active(engine::Object* o, bool active) {
  if (o)
    o->set_active(active);
}

engine::Object* at(const std::vector<engine::Object*>& list, std::size_t i) {
  return i < list.size() ? list[i] : nullptr;
}

// Moves every piece of UI in `copy` by `by`: effects are drawn around the screen's origin and
// land on their cell this way, as a child keeps its local placement under its parent.
void move_ui(engine::Object& copy, engine::Vec2 by) {
  for (const auto& b : copy.behaviours()) {
    if (auto* element = dynamic_cast<engine::UiElement*>(b.get())) {
      element->rect.x += by.x;
      element->rect.y += by.y;
    }
  }
  for (engine::Object* child : copy.children()) move_ui(*child, by);
}

}  // namespace

CheckUnlockHead::CheckUnlockHead() {
  // The second number is exclusive: {1, 9} sells heads 1 to 8 and the next tier starts at 9. Head
  // 0 is in no tier, so it can never be drawn here. The keys must match the positions in
  // openButtonList, which CheckLockButton uses as tier numbers.
  buttonConfig = {{0, {1, 9, Economic::price1}},
                  {1, {10, 18, Economic::price2}},
                  {2, {19, 27, Economic::price3}}};
}

void CheckUnlockHead::on_started() {
  CheckLockHead();
  CheckLockButton();
}

void CheckUnlockHead::on_became_active() {
  // A set revealing_ with no running sequence means the reveal was cut off before its last lines.
  // The steps below then stand in for the rest of RandOpen.
  if (!revealing_ || running_sequences() > 0)
    return;
  CheckLockHead();
  if (logoHed)
    logoHed->setImg();
  CheckLockButton();
  set_active(evenS, true);
  revealing_ = false;
}

void CheckUnlockHead::RandomOpen(int indexS) {
  const auto tier = buttonConfig.find(indexS);
  if (tier == buttonConfig.end()) {
    debug_log(world()).write("CheckUnlockHead: there is no tier " + std::to_string(indexS));
    return;
  }
  StartRandom(tier->second, indexS);
}

void CheckUnlockHead::StartRandom(Tier param, int tier) {
  DebugLog& log = debug_log(world());
  if (revealing_) {
    log.write("CheckUnlockHead: a reveal is running; the press is ignored");
    return;
  }
  std::vector<int> locked;
  for (int head = param.first; head < param.end; ++head) {
    if (HeadPrefs::GetPrefs(world(), head) == 0)
      locked.push_back(head);
  }
  if (locked.empty()) {
    log.write("CheckUnlockHead: heads " + std::to_string(param.first) + " to " +
              std::to_string(param.end - 1) + " are all open; nothing is sold");
    return;
  }
  // Must come before the balance check, which dereferences the wallet.
  if (!addMoney) {
    log.write("CheckUnlockHead: no wallet to pay with; nothing is sold");
    return;
  }
  if (!addMoney->can_pay(param.price)) {
    log.write("CheckUnlockHead: " + std::to_string(addMoney->balance()) + " coins do not pay " +
              std::to_string(param.price) + "; nothing is sold");
    return;
  }

  // The coins, the opened head and the head worn are stored together: the game killed in
  // between can never take the coins without the head.
  PreferenceStore& store = prefs(world());
  PreferenceStore::Batch purchase(store);
  addMoney->Del(param.price);
  // Both bounds of range are inclusive, hence the minus one: with three heads locked it draws
  // index 0, 1 or 2. The list was checked above, so the upper bound is never negative.
  const int opened = locked[static_cast<std::size_t>(
      world().random().range(0, static_cast<int>(locked.size()) - 1))];
  HeadPrefs::SetPrefs(world(), opened, 1);
  store.set_int(name_of(TagsPrefs::head), opened);
  purchase.commit();
  world().emit("reveal", {{"tier", tier}, {"opened", opened}});
  // Set before the sequence starts, so that a further press is turned away from here on.
  revealing_ = true;
  start_sequence(RandOpen(tier, std::move(locked), opened));
}

std::vector<engine::Object*>& CheckUnlockHead::Shuffle(std::vector<engine::Object*>& list,
                                                       engine::Random& random) {
  // Each pass draws k among the first n entries, then swaps that entry into the last of them,
  // which is then settled. For four entries k comes from 0 to 3, then 0 to 2, then 0 to 1. Lists
  // of none or one draw nothing.
  for (int n = static_cast<int>(list.size()); n > 1;) {
    const int k = random.range(0, n - 1);
    --n;
    std::swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
  }
  return list;
}

// The list is taken by value because the coroutine outlives the call that started it. With three
// locked cells the reveal lasts 3 x 0.5 + 0.5 + 1.0 = 3 seconds.
engine::Sequence CheckUnlockHead::RandOpen(int tier, std::vector<int> locked, int opened) {
  set_active(evenS, false);
  for (engine::Object* button : openButtonList) {
    if (auto* b = button ? button->get<engine::UiButton>() : nullptr)
      b->interactable = false;
  }
  // The reveal happens on its tier's page.
  if (pages && tier >= 0)
    pages->set_integer("st", tier);

  std::vector<engine::Object*> cells;
  for (int head : locked) {
    if (engine::Object* c = cell(head))
      cells.push_back(c);
  }
  Shuffle(cells, world().cosmetic_random());

  if (cells.empty()) {
    co_await engine::wait_seconds(kEmptySeconds);
  } else {
    for (engine::Object* c : cells) {
      play(checkCell);
      // The copy outlives its step: at one highlight per half second and two seconds each, up to
      // four exist at once.
      put_effect(randEffect, *c);
      co_await engine::wait_seconds(kHighlightSeconds);
    }
    co_await engine::wait_seconds(kPickSeconds);

    play(openCell);
    if (engine::Object* c = cell(opened)) {
      open_look(*c);
      // The burst is created under the cell to get its position, then moved under this object.
      if (engine::Object* burst = put_effect(openEffect, *c))
        burst->set_parent(&object(), true);
    }
    if (logoHed)
      logoHed->setImg();
    co_await engine::wait_seconds(kOpenedSeconds);
  }

  CheckLockButton();
  set_active(evenS, true);
  revealing_ = false;
}

// Only turns cells to their open look; nothing here locks one again.
void CheckUnlockHead::CheckLockHead() {
  for (std::size_t head = 0; head < panel_head.size(); ++head) {
    if (panel_head[head] && HeadPrefs::GetPrefs(world(), static_cast<int>(head)) == 1)
      open_look(*panel_head[head]);
  }
}

// Stops at the first locked head. An empty range gives false, which the caller shows as sold out.
bool CheckUnlockHead::CheckOffButton(int startIndex, int lastIndex) {
  for (int head = startIndex; head < lastIndex; ++head) {
    if (HeadPrefs::GetPrefs(world(), head) == 0)
      return true;
  }
  return false;
}

void CheckUnlockHead::CheckLockButton() {
  for (std::size_t t = 0; t < openButtonList.size(); ++t) {
    const auto tier = buttonConfig.find(static_cast<int>(t));
    if (tier == buttonConfig.end())
      continue;
    const bool on_sale = CheckOffButton(tier->second.first, tier->second.end);
    show_price(t, tier->second.price, on_sale);
    set_active(openButtonList[t], on_sale);
    set_active(at(openTextList, t), on_sale);
    set_active(at(soldOutList, t), !on_sale);
  }
}

void CheckUnlockHead::show_price(std::size_t tier, int price, bool on_sale) {
  // Indexed without a bounds check, so the caller must pass a position inside openButtonList.
  auto* check = openButtonList[tier] ? openButtonList[tier]->get<ChechMoney>() : nullptr;
  if (!check)
    return;
  // Runs before the hiding below, so that a sold-out tier's hidden state has the last word.
  check->CheMoney(price);
  // A sold-out tier has nothing to pay for: no "not enough coins" under its hidden button.
  if (!on_sale && check->GoScnBut)
    check->GoScnBut->set_active(false);
}

void CheckUnlockHead::open_look(engine::Object& c) {
  const auto& looks = c.children();
  if (looks.size() < 2) {
    debug_log(world()).write("CheckUnlockHead: cell \"" + c.name() +
                             "\" has no locked and open looks");
    return;
  }
  looks[0]->set_active(false);
  looks[1]->set_active(true);
}

engine::Object* CheckUnlockHead::put_effect(const engine::Template& effect, engine::Object& c) {
  if (!effect)
    return nullptr;
  engine::Object& copy = world().instantiate(effect, &c);
  // A cell centred at (120, 80) moves an element at (-10, -10) to (110, 70). A cell without a UI
  // element leaves the copy where it was built.
  if (const auto* face = c.get<engine::UiElement>())
    move_ui(copy, face->rect.centre());
  // Destruction is delayed, so the returned pointer is good for kEffectSeconds at most and must
  // not be kept.
  world().destroy(copy, kEffectSeconds);
  return &copy;
}

void CheckUnlockHead::play(const std::string& clip) {
  auto* source = object().get<engine::AudioSource>();
  if (!source || clip.empty())
    return;
  source->clip = clip;
  source->play();
}

engine::Object* CheckUnlockHead::cell(int head) const {
  return head >= 0 ? at(panel_head, static_cast<std::size_t>(head)) : nullptr;
}

}  // namespace po
