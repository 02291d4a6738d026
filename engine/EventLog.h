#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The machine-readable account of a run: JSON Lines, one object per event, "frame" and
// "event" first and then the event's own fields in the order given. Same run, same bytes: keys
// keep their order and numbers print the same way everywhere. Each line is flushed as it is
// written, so a run that crashes still leaves its log up to the crash.
//
// A log with nowhere to write is disabled and ignores everything; callers that build costly
// fields check enabled() first.
class EventLog {
 public:
  // Disabled.
  EventLog() = default;
  // Writes to `out`, which must outlive the log.
  explicit EventLog(std::ostream& out) : out_(&out) {}

  // Creates or empties the file at `path`. When it cannot be opened the log is disabled and
  // `error` reads `PATH: cannot write: <reason>`; otherwise `error` is left alone.
  static EventLog open(const std::filesystem::path& path, std::string& error);

  // A moved-from log is disabled.
  EventLog(EventLog&& other) noexcept;
  EventLog& operator=(EventLog&& other) noexcept;

  bool enabled() const { return out_ != nullptr; }
  // Whether a write failed (a full disk, a closed pipe): the log is incomplete from there on.
  bool failed() const { return out_ != nullptr && out_->fail(); }

  // `fields` is an object (or nothing) and names neither "frame" nor "event". Text that is not
  // valid UTF-8 is written with U+FFFD in place of the bad bytes rather than dropped.
  void emit(std::int64_t frame, std::string_view event, nlohmann::ordered_json fields = {});

 private:
  // Set only when the log opened its own file; `out_` then points at it.
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
};

}  // namespace engine
