/*
 * Schedules reminders through the platform's service and logs what becomes of them. The service
 * pointer is looked up once at start, and each path tests it before use, so it may be null or be
 * taken away while the game runs, as the attract mode does. The identifier of a scheduled reminder
 * goes into the preferences under the caller's key, where the start step of a later launch finds
 * it again.
 */
#include "services/NotificationsControl.h"

#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/Notifications.h"
#include "platform/Platform.h"
#include "platform/UtcTime.h"
#include "state/TagsEnum.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

// The icons the reminders name; the desktop provider shows the game's icon for both.
constexpr char kSmallIcon[] = "icon_0";
constexpr char kLargeIcon[] = "icon_1";

}  // namespace

void NotificationsControl::on_created() {
  assert(object().tag() == name_of(TagsEnum::Notifications) &&
         "the notifications object must carry the Notifications tag");
  world().keep_single_instance(object());
}

void NotificationsControl::on_started() {
  // Must come first: the checks and the channel registration below do nothing while this pointer
  // is null.
  platform = world().services().find<Notifications>();
  CheckNotif(std::string(name_of(TagsPrefs::notifications_gift_id)));
  CheckNotif(std::string(name_of(TagsPrefs::notifications_spin_id)));
  CheckNotifIOS(std::string(name_of(TagsPrefs::notifications_gift_id)));
  CheckNotifIOS(std::string(name_of(TagsPrefs::notifications_spin_id)));
  if (!createChanel)
    CreateChannel();
}

void NotificationsControl::on_frame() {
  if (!platform)
    return;
  for (const Notifications::Delivered& d : platform->poll()) tell(d.id, "delivered");
}

void NotificationsControl::AddNotifications(double minutes, const std::string& title,
                                            const std::string& text, const std::string& notiprefs) {
  if (!platform)
    return;
  // A moment, not a time of day: the device's zone changes how it reads, not when it is.
  const auto now = world().wall_clock().now_utc();
  // Rounded to the nearest whole second: 0.51 minutes is 30.6 seconds and becomes 31.
  const auto offset = std::chrono::seconds(std::llround(minutes * 60.0));
  const Notifications::Record record{.title = title,
                                     .text = text,
                                     .small_icon = kSmallIcon,
                                     .large_icon = kLargeIcon,
                                     .fire_time = now + offset};
  const int id = platform->send(record, kChannelId);
  // Written even when the identifier is 0, so the key then no longer names the earlier reminder; a
  // 0 gets no event.
  prefs(world()).set_int(notiprefs, id);
  if (id != 0)
    tell(id, "scheduled");
}

void NotificationsControl::AddNotificationsIOS(double, const std::string&, const std::string&,
                                               const std::string&) {}

void NotificationsControl::SetEnabled(bool on) {
  if (!platform)
    return;
  for (int id : platform->set_enabled(on)) tell(id, "cancelled");
}

void NotificationsControl::CheckNotif(const std::string& prefs_key) {
  if (!platform)
    return;
  const int id = prefs(world()).get_int(prefs_key);
  // A reminder in any other state is left alone, so one still waiting from an earlier launch keeps
  // its moment.
  if (platform->status(id) != Notifications::Status::kDelivered)
    return;
  platform->cancel(prefs(world()).get_int(prefs_key));
  tell(id, "cancelled");
}

void NotificationsControl::CheckNotifIOS(const std::string&) {}

void NotificationsControl::CreateChannel() {
  // Set before the platform test, so the flag becomes true even when there is no service to
  // register with.
  createChanel = true;
  if (!platform)
    return;
  platform->register_channel({.id = kChannelId,
                              .name = "Default Channel",
                              .description = "Generic notifications",
                              .importance = Notifications::Importance::kDefault,
                              .lock_screen = Notifications::Visibility::kPrivate});
}

// Uses the platform without a test of its own: every caller has returned already when it is null.
void NotificationsControl::tell(int id, const char* stage) {
  if (!world().events_enabled())
    return;
  nlohmann::ordered_json at = nullptr;
  if (const auto when = platform->fire_time(id))
    at = utc_iso_time(std::chrono::system_clock::time_point(*when));
  world().emit("notification", {{"id", id}, {"stage", stage}, {"at", at}});
}

}  // namespace po
