#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace po {

class Notifications;

// The game's only door to the reminder service: one object ("Notifications" tag) made in the
// start scene that lives until the app ends. When the game starts it takes the reminders that
// were already shown out of the tray and registers the channel; the timed gift and the wheel
// schedule their reminders through AddNotifications. A world without a Notifications service
// makes every call do nothing. Each reminder scheduled, delivered or cancelled is written to
// the event log.
class NotificationsControl : public engine::Behaviour {
 public:
  // The channel every reminder goes to.
  static constexpr char kChannelId[] = "gift_notifications_pumpkin_orbit";

  // The single-instance rule: a copy that comes with a later load of the start scene destroys
  // itself, so the start steps run once per launch.
  void on_created() override;
  // Removes the delivered gift and wheel reminders, then registers the channel.
  void on_started() override;
  // Tells of the reminders whose moment came while the game runs.
  void on_frame() override;

  // Schedules a reminder `minutes` from now (fractions count) and stores its identifier under
  // the preference key `notiprefs`, replacing the one before; the earlier reminder stays
  // scheduled.
  void AddNotifications(double minutes, const std::string& title, const std::string& text,
                        const std::string& notiprefs);
  // The phone counterpart of AddNotifications for another system; nothing on the desktop.
  void AddNotificationsIOS(double minutes, const std::string& title, const std::string& text,
                           const std::string& notiprefs);
  // The reminders switch: off cancels every reminder scheduled and schedules none until on.
  void SetEnabled(bool on);

  // Found in the world's services when this starts; null before that and when there is none.
  Notifications* platform = nullptr;

 private:
  // Cancels the reminder whose identifier is stored under `prefs` if it has been delivered.
  void CheckNotif(const std::string& prefs);
  // The phone counterpart of CheckNotif for another system; nothing on the desktop.
  void CheckNotifIOS(const std::string& prefs);
  void CreateChannel();
  // Writes the `notification` event; `at` is null for a reminder the service does not know.
  void tell(int id, const char* stage);

  // The channel was registered in this launch.
  bool createChanel = false;
};

}  // namespace po
