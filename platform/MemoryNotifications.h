#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Notifications.h"

namespace po {

// Reminders kept in memory and judged by an injected clock: the service of tests and headless
// runs (whose scripted wall clock keeps them reproducible), and the book the desktop provider
// keeps in front of its file. Nothing is ever shown.
class MemoryNotifications final : public Notifications {
 public:
  using Clock = std::function<std::chrono::sys_seconds()>;

  struct Reminder {
    Record record;
    std::string channel;
    bool cancelled = false;
    // poll() has told of it, or its moment had passed before this launch.
    bool announced = false;
  };

  explicit MemoryNotifications(Clock now);

  void register_channel(const Channel& channel) override;
  int send(const Record& record, std::string_view channel_id) override;
  Status status(int id) const override;
  std::optional<std::chrono::sys_seconds> fire_time(int id) const override;
  void cancel(int id) override;
  std::vector<int> set_enabled(bool on) override;
  bool enabled() const override { return enabled_; }
  std::vector<Delivered> poll() override;

  // The desktop provider's side. ----------------------------------------------------------
  // Puts back a reminder read from a file, under its identifier; a moment already passed is
  // not told of again by poll().
  void restore(int id, Reminder reminder);
  // A reminder whose row could not be read: its identifier is never given out again and
  // answers undetermined.
  void mark_undetermined(int id);
  // No file could be read this launch: every identifier not known here answers undetermined.
  void set_unknown_ids_undetermined(bool on) { unknown_undetermined_ = on; }
  // The identifiers of reminders not cancelled, oldest first.
  std::vector<int> live_ids() const;
  const std::map<int, Reminder>& reminders() const { return reminders_; }
  // The channels registered in this launch, in order.
  const std::vector<Channel>& channels() const { return channels_; }
  std::chrono::sys_seconds now() const { return now_(); }

 private:
  Clock now_;
  std::map<int, Reminder> reminders_;
  std::vector<Channel> channels_;
  std::set<int> undetermined_;
  int last_id_ = 0;
  bool enabled_ = true;
  bool unknown_undetermined_ = false;
};

}  // namespace po
