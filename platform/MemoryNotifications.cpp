/*
 * Keeps reminders in a map by identifier and works out their state from the injected clock when
 * asked, so no timer runs. send() and restore() fill the map, cancel() and set_enabled() only flag
 * entries, and poll() hands out those that have come due. Cancelled entries stay in the map, so
 * fire_time() can still answer for them.
 */
#include "platform/MemoryNotifications.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace po {

MemoryNotifications::MemoryNotifications(Clock now) : now_(std::move(now)) {
  assert(now_);
}

void MemoryNotifications::register_channel(const Channel& channel) {
  // Registering again with the same identifier updates the channel, as phones do.
  auto same = std::find_if(channels_.begin(), channels_.end(),
                           [&](const Channel& c) { return c.id == channel.id; });
  if (same != channels_.end())
    *same = channel;
  else
    channels_.push_back(channel);
}

int MemoryNotifications::send(const Record& record, std::string_view channel_id) {
  if (!enabled_)
    return 0;
  // Counting up before use makes the first identifier 1, which leaves 0 free to mean that nothing
  // was scheduled.
  const int id = ++last_id_;
  reminders_[id] = Reminder{.record = record, .channel = std::string(channel_id)};
  return id;
}

Notifications::Status MemoryNotifications::status(int id) const {
  auto it = reminders_.find(id);
  if (it == reminders_.end()) {
    // The flag casts doubt on positive identifiers only, since send() never gives out 0 or a
    // negative number as one.
    const bool maybe_ours = (unknown_undetermined_ && id > 0) || undetermined_.contains(id);
    return maybe_ours ? Status::kUndetermined : Status::kUnavailable;
  }
  if (it->second.cancelled)
    return Status::kUnavailable;
  // A reminder due exactly now counts as delivered; poll() draws the line at the same second, so
  // the two agree.
  return it->second.record.fire_time <= now_() ? Status::kDelivered : Status::kScheduled;
}

std::optional<std::chrono::sys_seconds> MemoryNotifications::fire_time(int id) const {
  auto it = reminders_.find(id);
  if (it == reminders_.end())
    return std::nullopt;
  return it->second.record.fire_time;
}

void MemoryNotifications::cancel(int id) {
  if (auto it = reminders_.find(id); it != reminders_.end())
    it->second.cancelled = true;
}

std::vector<int> MemoryNotifications::set_enabled(bool on) {
  enabled_ = on;
  if (on)
    return {};
  // Collected before the flags are set, because live_ids() leaves out cancelled reminders.
  std::vector<int> cancelled = live_ids();
  for (int id : cancelled) reminders_[id].cancelled = true;
  return cancelled;
}

std::vector<Notifications::Delivered> MemoryNotifications::poll() {
  const auto now = now_();
  std::vector<Delivered> due;
  for (auto& [id, reminder] : reminders_) {
    if (reminder.cancelled || reminder.announced || reminder.record.fire_time > now)
      continue;
    reminder.announced = true;
    due.push_back({id, reminder.record.fire_time});
  }
  // The map yields identifier order. Reminders 1 at 12:00, 2 at 11:00 and 3 at 12:00 come back as
  // 2, 1, 3: the stable sort keeps equal moments in identifier order.
  std::stable_sort(due.begin(), due.end(), [](const Delivered& a, const Delivered& b) {
    return a.fire_time < b.fire_time;
  });
  return due;
}

void MemoryNotifications::restore(int id, Reminder reminder) {
  assert(id > 0);
  if (reminder.record.fire_time <= now_())
    reminder.announced = true;
  reminders_[id] = std::move(reminder);
  // Identifiers are never given out twice, even after the file's last one was cancelled.
  last_id_ = std::max(last_id_, id);
}

void MemoryNotifications::mark_undetermined(int id) {
  assert(id > 0);
  undetermined_.insert(id);
  // Restoring 3 and marking 7, in either order, makes the next send() return 8.
  last_id_ = std::max(last_id_, id);
}

std::vector<int> MemoryNotifications::live_ids() const {
  std::vector<int> ids;
  for (const auto& [id, reminder] : reminders_) {
    if (!reminder.cancelled)
      ids.push_back(id);
  }
  return ids;
}

}  // namespace po
