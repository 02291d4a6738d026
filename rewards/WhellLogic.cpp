#include "rewards/WhellLogic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"
#include "platform/RewardedAd.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/NotificationsControl.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"
#include "state/DateText.h"
#include "state/Economic.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The reminder of the next free spin, in the player's language.
constexpr const char* kNotiSpinTitle = text_key("The wheel of fortune is ready");
constexpr const char* kNotiSpinText = text_key("Your free spin is waiting: come and spin!");

// The first sector starts here; each is 36 degrees wide.
constexpr float kFirstBound = 21;
constexpr float kSectorDegrees = 36;

void set_active(engine::Object* o, bool active) {
  if (o)
    o->set_active(active);
}

float wrapped(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0)
    a += 360.0f;
  // fmod of a tiny negative angle plus 360 rounds to 360 itself.
  return a >= 360.0f ? 0.0f : a;
}

}  // namespace

void WhellLogic::on_created() {
  if (spin_on_offer())
    offer_free_spin();
}

void WhellLogic::on_started() {
  AddPrice();
}

void WhellLogic::on_frame() {
  if (spinSpeed > 0) {
    if (spinObject) {
      spinObject->set_local_rotation(wrapped(spinObject->local_rotation() +
                                             spinSpeed * static_cast<float>(world().delta_time())));
    }
    // One degree per second less every frame, whatever the frame's length.
    spinSpeed -= 1;
    const float a = angle();
    const auto in = [a](float from, float to) { return a >= from && a <= to; };
    if (in(85, 90) || in(175, 180) || in(265, 270) || in(355, 360))
      play(tickClip);
  }
  if (spinSpeed <= 0 && !block) {
    FinishSpin();
    return;
  }
  // The wait may run out while the player looks at the wheel: the spin is offered then, as it
  // would be on coming back, once nothing else stands in its place.
  const auto shown = [](const engine::Object* o) { return o && o->active_self(); };
  if (block && !free_spin_pending_ && spinBut && !shown(spinBut) && !shown(reSpinBut) &&
      !shown(giftGO) && spin_on_offer())
    offer_free_spin();
}

void WhellLogic::on_after_frame() {
  // Collected, or paid before a re-spin: giftGO has gone. Without a popup, at the stop.
  const bool collected = block && !(giftGO && giftGO->active_self());
  if (free_spin_pending_ && collected)
    begin_wait();
  if (respin_pending_ && collected)
    end_respin();
}

void WhellLogic::Spin() {
  if (turning() || !block) {
    debug_log(world()).write("WhellLogic: the wheel is turning; the free spin is ignored");
    return;
  }
  if (free_spin_pending_ || respin_pending_ || !spin_on_offer()) {
    debug_log(world()).write("WhellLogic: no free spin is on offer; the press is ignored");
    return;
  }
  if (!Prov()) {
    // The re-spin an earlier launch left unfinished.
    pay_uncollected();
    begin_respin();
    start_turning("again");
    return;
  }
  pay_uncollected();
  // The wait and its reminder begin once this spin's prize is collected (on_after_frame).
  free_spin_pending_ = true;
  start_turning("free");
}

void WhellLogic::ShowRewardedSpin() {
  GoogleAdsInitialize* ads = GetAdds::Get(world());
  if (!ads) {
    debug_log(world()).write("WhellLogic: no advertising controller; no re-spin is shown");
    return;
  }
  ads->rewardType = 2;
  if (!ads->rewardedAdSpin || !ads->rewardedAdSpin->IsLoaded()) {
    debug_log(world()).write("WhellLogic: the spin advertisement is not loaded; nothing shown");
    return;
  }
  ads->rewardedAdSpin->Show();
}

void WhellLogic::ReSpin() {
  if (turning() || !block) {
    debug_log(world()).write("WhellLogic: the wheel is turning; the re-spin is ignored");
    return;
  }
  pay_uncollected();
  begin_respin();
  start_turning("again");
}

void WhellLogic::Check() {
  const GoogleAdsInitialize* ads = GetAdds::Get(world());
  if (ads && ads->rewardedAdSpin && ads->rewardedAdSpin->IsLoaded())
    set_active(reSpinBut, true);
  else
    set_active(whell, false);
}

bool WhellLogic::Prov() {
  return free_spin_on_offer(world());
}

bool WhellLogic::respin_owed(engine::World& world) {
  return prefs(world).get_int(name_of(TagsPrefs::reSpinOwed)) > 0;
}

bool WhellLogic::spin_on_offer() {
  // A re-spin of this launch is owed only until its prize is collected, and is not offered
  // again meanwhile.
  return Prov() || (!respin_pending_ && respin_owed(world()));
}

bool WhellLogic::free_spin_on_offer(engine::World& world) {
  if (prefs(world).get_int(name_of(TagsPrefs::firstStart)) <= 0)
    return false;
  return world.wall_clock().now_utc() >= free_spin_at(world);
}

int WhellLogic::PrizeMoney(float magnitude) {
  const float a = magnitude;
  if (a >= 0 && a <= 21)
    return Economic::sw4;  // 8
  if (a > 21 && a <= 57)
    return Economic::sw9;  // 60
  if (a > 57 && a <= 93)
    return Economic::sw6;  // 12
  if (a > 93 && a <= 129)
    return Economic::sw3;  // 6
  if (a > 129 && a <= 165)
    return Economic::sw8;  // 40
  if (a > 165 && a <= 201)
    return Economic::sw7;  // 20
  if (a > 201 && a <= 237)
    return Economic::sw2;  // 4
  if (a > 237 && a <= 273)
    return Economic::sw10;  // 500
  if (a > 273 && a <= 309)
    return Economic::sw1;  // 2
  if (a > 309 && a <= 345)
    return Economic::sw5;  // 10
  if (a > 345 && a <= 360)
    return Economic::sw4;  // 8
  return 0;
}

engine::UtcTime WhellLogic::free_spin_at(engine::World& world) {
  const engine::UtcTime at = DateText::read(world, TagsPrefs::dataSpin);
  const engine::UtcTime now = world.wall_clock().now_utc();
  const engine::UtcTime latest = DateText::add_minutes(now, kWaitMinutes);
  if (at <= latest)
    return at;
  DateText::write(prefs(world), TagsPrefs::dataSpin, now, kWaitMinutes);
  debug_log(world).write("WhellLogic: the next free spin was stored at " + DateText::format(at) +
                         ", more than one wait ahead; it is now " + DateText::format(latest));
  return latest;
}

std::chrono::seconds WhellLogic::free_spin_left(engine::World& world) {
  const auto left = free_spin_at(world) - world.wall_clock().now_utc();
  return std::max(left, std::chrono::seconds{0});
}

float WhellLogic::angle() const {
  return rect ? wrapped(rect->world_rotation()) : 0.0f;
}

const std::vector<int>& WhellLogic::prizes() {
  static const std::vector<int> list = {Economic::sw1, Economic::sw2, Economic::sw3, Economic::sw4,
                                        Economic::sw5, Economic::sw6, Economic::sw7, Economic::sw8,
                                        Economic::sw9, Economic::sw10};
  return list;
}

float WhellLogic::sector_middle(int prize) {
  for (int k = 0; k < 10; ++k) {
    // The disc stops with this sector under the pointer at the top for angles around `stop`:
    // the disc has turned by `stop` counter-clockwise, so its own direction up there is
    // 90 - stop.
    const float stop = wrapped(kFirstBound + kSectorDegrees * (static_cast<float>(k) + 0.5f));
    if (PrizeMoney(stop) == prize)
      return wrapped(90.0f - stop);
  }
  return -1;
}

void WhellLogic::FinishSpin() {
  block = true;
  const float a = angle();
  const int prize = PrizeMoney(a);
  if (addMoneyEfect)
    addMoneyEfect->Coins(prize);
  // To a hundredth of a degree: enough to tell where it stopped, and short in the log.
  world().emit("wheel_stop", {{"angle", std::round(a * 100.0) / 100.0}, {"prize", prize}});
  set_active(giftGO, true);
  set_active(closeBut, true);
  Check();
}

void WhellLogic::AddPrice() {
  const std::vector<int>& values = prizes();
  for (std::size_t i = 0; i < listTextMoney.size() && i < values.size(); ++i) {
    if (listTextMoney[i])
      listTextMoney[i]->text = std::to_string(values[i]);
  }
}

void WhellLogic::offer_free_spin() {
  set_active(spinBut, true);
  set_active(reSpinBut, false);
  set_active(whell, true);
}

void WhellLogic::begin_wait() {
  free_spin_pending_ = false;
  DateText::write(world(), TagsPrefs::dataSpin, minetSp);
  if (auto* reminders = world().find_first<NotificationsControl>()) {
    reminders->AddNotifications(minetSp, localised(world(), kNotiSpinTitle),
                                localised(world(), kNotiSpinText),
                                std::string(name_of(TagsPrefs::notifications_spin_id)));
  }
}

void WhellLogic::start_turning(const char* kind) {
  world().emit("wheel_spin", {{"kind", kind}});
  play(spinClip);
  spinSpeed = static_cast<float>(world().random().range(kMinSpeed, kMaxSpeed));
  block = false;
  set_active(spinBut, false);
  set_active(reSpinBut, false);
  set_active(closeBut, false);
}

void WhellLogic::pay_uncollected() {
  if (!giftGO || !giftGO->active())
    return;
  if (addMoneyEfect && addMoneyEfect->object().active()) {
    addMoneyEfect->OnClick(addMoneyEfect->Coins());
  } else if (addMoneyEfect && addMoneyEfect->addMoney) {
    // Still on its way to the popup (giftGO leads up to it): paid as the popup would.
    addMoneyEfect->addMoney->Add(addMoneyEfect->Coins());
  }
  giftGO->set_active(false);
  if (free_spin_pending_)
    begin_wait();
  if (respin_pending_)
    end_respin();
}

void WhellLogic::begin_respin() {
  respin_pending_ = true;
  prefs(world()).set_int(name_of(TagsPrefs::reSpinOwed), 1);
}

void WhellLogic::end_respin() {
  respin_pending_ = false;
  prefs(world()).set_int(name_of(TagsPrefs::reSpinOwed), 0);
}

void WhellLogic::play(const std::string& clip) {
  if (!audioSource)
    return;
  if (!clip.empty())
    audioSource->clip = clip;
  audioSource->play();
}

}  // namespace po
