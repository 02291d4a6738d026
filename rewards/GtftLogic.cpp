#include "rewards/GtftLogic.h"

#include <chrono>
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "platform/Platform.h"
#include "platform/UtcTime.h"
#include "services/NotificationsControl.h"
#include "state/AddMoneyEfect.h"
#include "state/DateText.h"
#include "state/Economic.h"
#include "state/TagsPrefs.h"

namespace po {

void GtftLogic::on_started() {
  button_ = object().get<engine::UiButton>();
  if (!object().children().empty())
    label_ = object().children().front()->get<engine::UiText>();
  hold_within_wait();
  prover();
  if (timerPr)
    show_time_left();
}

void GtftLogic::on_frame() {
  // The popup hides itself only once it has paid (its button or the back key).
  if (collecting_ && !(giftGO && giftGO->active_self()))
    begin_wait();
  if (!timerPr)
    return;
  prover();
  // Only while it still waits: the frame that finds the moment reached shows "Ready", not
  // a last 0:00:00.
  if (timerPr)
    show_time_left();
}

void GtftLogic::Click() {
  if (timerPr || collecting_)
    return;
  if (addMoneyEfect)
    addMoneyEfect->Coins(Economic::giftCoins);
  if (giftSound)
    giftSound->play();
  // Taken: the button greys and rests under the popup's veil while the coins are collected.
  if (button_)
    button_->interactable = false;
  if (auto* animator = object().get<engine::Animator>())
    animator->set_bool(kReadyFlag, false);
  if (giftGO) {
    giftGO->set_active(true);
    collecting_ = true;
  } else {
    begin_wait();
  }
}

void GtftLogic::begin_wait() {
  collecting_ = false;
  PreferenceStore& store = prefs(world());
  const int coins = Economic::giftCoins;
  // The next wait: the first one, or twice the last, up to the longest. A stored wait that is
  // not a positive number (a damaged store) starts the doubling again rather than making the
  // gift ready at every press.
  const std::string_view key = name_of(TagsPrefs::datacof);
  const float before = store.get_float(key);
  float datacof =
      store.has_key(key) && std::isfinite(before) && before > 0 ? before * timeFactor : timeCof;
  if (datacof > maxTime)
    datacof = maxTime;
  store.set_float(key, datacof);

  const engine::UtcTime now = world().wall_clock().now_utc();
  DateText::write(store, TagsPrefs::data, now, datacof);

  if (auto* notifications = world().find_first<NotificationsControl>()) {
    notifications->AddNotifications(
        datacof, localised(world(), "Your gift is ready"),
        filled_in(localised(world(), "Come back for {0} coins!"), {std::to_string(coins)}),
        std::string(name_of(TagsPrefs::notifications_gift_id)));
  }
  const auto next_ready = DateText::add_minutes(now, datacof);
  world().emit("gift",
               {{"coins", coins},
                {"next_ready", utc_iso_time(std::chrono::system_clock::time_point(next_ready))}});
  prover();
  if (timerPr)
    show_time_left();
}

void GtftLogic::prover() {
  const bool ready = DateText::is_due(world(), TagsPrefs::data);
  timerPr = !ready;
  if (ready && label_)
    label_->text = localised(world(), "Ready");
  if (button_)
    button_->interactable = ready;
  if (auto* animator = object().get<engine::Animator>()) {
    // Told only when it changes: the looks start their beat afresh at each telling.
    if (animator->get_bool(kReadyFlag) != ready)
      animator->set_bool(kReadyFlag, ready);
  }
}

void GtftLogic::show_time_left() {
  if (!label_)
    return;
  const auto left = DateText::time_left(world(), TagsPrefs::data);
  std::string text = DateText::time_left(left.count());
  if (label_->text != text)
    label_->text = std::move(text);
}

void GtftLogic::hold_within_wait() {
  PreferenceStore& store = prefs(world());
  const std::string_view key = name_of(TagsPrefs::datacof);
  const float stored = store.get_float(key);
  const double wait = store.has_key(key) && std::isfinite(stored) && stored > 0 && stored < maxTime
                          ? stored
                          : maxTime;
  const auto left = DateText::time_left(world(), TagsPrefs::data);
  const auto longest = std::chrono::seconds(static_cast<long long>(std::ceil(wait * 60)));
  if (left <= longest)
    return;
  debug_log(world()).write("GtftLogic: the gift was due " + DateText::time_left(left.count()) +
                           " from now, longer than its wait; it is due after the wait from now");
  DateText::write(store, TagsPrefs::data, world().wall_clock().now_utc(), wait);
}

}  // namespace po
