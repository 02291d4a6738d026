#include "engine/EventLog.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

EventLog EventLog::open(const std::filesystem::path& path, std::string& error) {
  errno = 0;
  auto file =
      std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file->is_open()) {
    error = path.string() + ": cannot write: " + std::strerror(errno != 0 ? errno : EIO);
    return EventLog();
  }
  EventLog log(*file);
  log.file_ = std::move(file);
  return log;
}

EventLog::EventLog(EventLog&& other) noexcept
    : file_(std::move(other.file_)), out_(std::exchange(other.out_, nullptr)) {}

EventLog& EventLog::operator=(EventLog&& other) noexcept {
  file_ = std::move(other.file_);
  out_ = std::exchange(other.out_, nullptr);
  return *this;
}

void EventLog::emit(std::int64_t frame, std::string_view event, nlohmann::ordered_json fields) {
  if (out_ == nullptr) {
    return;
  }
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
  *out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out_->flush();
}

}  // namespace engine
