#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

// The reminder service as the game sees it: one channel, reminders scheduled for a moment in
// UTC that come back as integer identifiers, their status, and cancelling them. Every call
// returns at once; nothing here waits for the desktop. A world without this service schedules
// nothing and every status is unavailable.
class Notifications {
 public:
  enum class Importance { kNone, kLow, kDefault, kHigh };
  enum class Visibility { kPublic, kPrivate, kSecret };
  // kUnavailable: no such reminder (never given out, cancelled, or reminders are off);
  // kUndetermined: the identifier may be ours but this launch cannot tell (its file could not
  // be read); kScheduled: its moment has not come; kDelivered: its moment has passed.
  enum class Status { kUnavailable, kUndetermined, kScheduled, kDelivered };

  struct Channel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::kDefault;
    bool bypass_do_not_disturb = false;
    bool badge = false;
    bool lights = false;
    bool vibration = false;
    Visibility lock_screen = Visibility::kPrivate;
  };

  // Everything else a phone could set on a reminder (repeat, style, group, ...) is left out:
  // the game never sets it.
  struct Record {
    std::string title;
    std::string text;
    std::string small_icon;
    std::string large_icon;
    std::chrono::sys_seconds fire_time;
  };

  // A reminder whose moment passed while the game was running, as the service tells it.
  struct Delivered {
    int id = 0;
    std::chrono::sys_seconds fire_time;
  };

  virtual ~Notifications() = default;

  // Registers the channel reminders go to. Missing desktop service: remembered, nothing shown.
  virtual void register_channel(const Channel& channel) = 0;
  // Schedules `record` on the channel `channel_id` and returns its identifier (1 and up, never
  // reused). Reminders off: nothing is scheduled and 0 comes back. Missing desktop service:
  // the reminder is kept and its status still follows the clock; it is not shown.
  virtual int send(const Record& record, std::string_view channel_id) = 0;
  // The status by the wall clock; never asks the desktop. Identifier 0: unavailable.
  virtual Status status(int id) const = 0;
  // The moment of a reminder this launch knows of, cancelled or not; nothing for another.
  virtual std::optional<std::chrono::sys_seconds> fire_time(int id) const = 0;
  // Takes the reminder off the schedule and out of the tray if it was shown; an unknown
  // identifier does nothing. Missing desktop service: it is forgotten all the same.
  virtual void cancel(int id) = 0;
  // Off cancels every reminder not cancelled yet (the ones shown leave the tray) and makes
  // send() schedule nothing until on again; returns the identifiers it cancelled, oldest first.
  virtual std::vector<int> set_enabled(bool on) = 0;
  virtual bool enabled() const = 0;
  // Called once a frame: the reminders whose moment has come since the last call, each once,
  // oldest first. A desktop provider shows them (or lets its scheduler do it) without waiting.
  virtual std::vector<Delivered> poll() = 0;
};

}  // namespace po
