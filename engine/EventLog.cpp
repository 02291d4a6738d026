/*
 * Formats events as JSON lines and writes them at once, or queues them in memory while a place is
 * kept. emit appends to the `after` text of the last place in the queue, emit_into to the `inside`
 * text of its own place, and give_up drains the queue from the front. Lines are formatted before
 * they are queued, so draining is plain writing.
 */
#include "engine/EventLog.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

EventLog EventLog::open(const std::filesystem::path& path, std::string& error) {
  // Cleared so that an old error is not reported as this one; if a failed open leaves it at zero,
  // EIO stands in.
  errno = 0;
  auto file =
      std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file->is_open()) {
    error = path.string() + ": cannot write: " + std::strerror(errno != 0 ? errno : EIO);
    return EventLog();
  }
  // The log points at the stream object itself, which stays put when its unique_ptr moves.
  EventLog log(*file);
  log.file_ = std::move(file);
  return log;
}

// std::exchange leaves the other log with a null stream, which is what disables it.
EventLog::EventLog(EventLog&& other) noexcept
    : file_(std::move(other.file_)),
      out_(std::exchange(other.out_, nullptr)),
      held_(std::exchange(other.held_, {})),
      next_place_(other.next_place_) {}

EventLog& EventLog::operator=(EventLog&& other) noexcept {
  file_ = std::move(other.file_);
  out_ = std::exchange(other.out_, nullptr);
  held_ = std::exchange(other.held_, {});
  next_place_ = other.next_place_;
  return *this;
}

void EventLog::emit(std::int64_t frame, std::string_view event, nlohmann::ordered_json fields) {
  if (out_ == nullptr) {
    return;
  }
  std::string text = line(frame, event, std::move(fields));
  if (held_.empty()) {
    write(text);
  } else {
    held_.back().after += text;
  }
}

EventLog::Place EventLog::keep_place(std::int64_t frame) {
  if (out_ == nullptr) {
    return 0;
  }
  held_.push_back({.place = next_place_, .frame = frame, .kept = true, .inside = {}, .after = {}});
  return next_place_++;
}

void EventLog::emit_into(Place place, std::string_view event, nlohmann::ordered_json fields) {
  if (out_ == nullptr) {
    return;
  }
  Held* held = find(place);
  assert(held && held->kept && "lines go into a place still kept");
  if (held == nullptr || !held->kept) {
    return;
  }
  held->inside += line(held->frame, event, std::move(fields));
}

void EventLog::give_up(Place place) {
  Held* held = find(place);
  if (held == nullptr) {
    return;
  }
  held->kept = false;
  // With places 1 and 2 kept, giving up 2 writes nothing yet; giving up 1 then writes the inside
  // and after of 1, followed by those of 2.
  while (!held_.empty() && !held_.front().kept) {
    write(held_.front().inside);
    write(held_.front().after);
    held_.pop_front();
  }
}

std::string EventLog::line(std::int64_t frame, std::string_view event,
                           nlohmann::ordered_json fields) {
  assert((fields.is_null() || fields.is_object()) && "event fields are an object");
  assert(!fields.contains("frame") && !fields.contains("event"));
  nlohmann::ordered_json line;
  line["frame"] = frame;
  line["event"] = event;
  if (fields.is_object()) {
    for (auto& [key, value] : fields.items()) {
      line[key] = std::move(value);
    }
  }
  // An indent of -1 keeps the object on one line; a newline inside a string is escaped by the
  // dump.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

void EventLog::write(const std::string& text) {
  if (text.empty()) {
    return;
  }
  *out_ << text;
  out_->flush();
}

EventLog::Held* EventLog::find(Place place) {
  // Places are kept in increasing order.
  auto it = std::lower_bound(held_.begin(), held_.end(), place,
                             [](const Held& h, Place p) { return h.place < p; });
  return it != held_.end() && it->place == place ? &*it : nullptr;
}

}  // namespace engine
