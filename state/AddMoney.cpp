#include "state/AddMoney.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/UiText.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"
#include "state/BalanceFollower.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The upgrades panel's object; the wallet finds it by this name.
constexpr std::string_view kProcach = "procach";

}  // namespace

void AddMoney::on_started() {
  show_balance(balance());
}

void AddMoney::Add(int coins) {
  engine::Object* copy = textAnim ? &world().instantiate(textAnim, &object()) : nullptr;
  if (coinSound)
    coinSound->play();
  change_balance(coins);
  if (copy) {
    if (auto* label = copy->get_in_children<engine::UiText>())
      label->text = "+" + std::to_string(coins);
    world().destroy(*copy, kAnimSeconds);
  }
  refresh_procach();
}

void AddMoney::Del(int coins) {
  engine::Object* copy = coinAnim ? &world().instantiate(coinAnim, &object()) : nullptr;
  if (auto* sound = spendSound ? spendSound : coinSound)
    sound->play();
  change_balance(-static_cast<long long>(coins));
  if (copy) {
    // The burst starts with the copy's first frame, so the maximum set now is the one it uses.
    engine::ParticleSystem* coins_flying =
        copy->children().empty() ? nullptr
                                 : copy->children().front()->get<engine::ParticleSystem>();
    if (coins_flying)
      coins_flying->def.max_particles = std::max(0, coins);
    world().destroy(*copy, kAnimSeconds);
  }
  refresh_procach();
}

int stored_balance(engine::World& world) {
  return prefs(world).get_int(name_of(TagsPrefs::coin));
}

int AddMoney::balance() const {
  return stored_balance(world());
}

void AddMoney::change_balance(long long delta) {
  // A stored balance is an int: a gain past its top (or a spending past its bottom) stops there
  // instead of wrapping round into a debt or a fortune.
  const int old = balance();
  const int stored = static_cast<int>(std::clamp<long long>(
      old + delta, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  PreferenceStore& store = prefs(world());
  store.set_int(name_of(TagsPrefs::coin), stored);
  show_balance(stored);
  // Inside a purchase the balance is reported once the purchase is stored, with what it bought.
  engine::World& w = world();
  store.when_written([&w, delta = static_cast<long long>(stored) - old, stored] {
    w.emit("coins", {{"delta", delta}, {"balance", stored}});
  });
}

void AddMoney::refresh_procach() {
  // The panel may be hidden (closed) and still be in the scene: it follows the balance all the
  // same, so it is right the moment it opens.
  for (const auto& o : world().objects()) {
    if (o->pending_destroy() || o->name() != kProcach)
      continue;
    for (BalanceFollower* follower : o->get_all<BalanceFollower>()) {
      follower->setLvl();
      follower->checkMoney();
    }
    return;
  }
}

void AddMoney::show_balance(int balance) {
  if (cointext)
    cointext->text = std::to_string(balance);
}

}  // namespace po
