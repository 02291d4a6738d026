#pragma once

#include <cstdint>
#include <deque>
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
// A line that belongs at some point of the run but can only be written later (the report of a
// file write that another thread makes, say) keeps its place there: every line emitted after the
// place waits in memory behind it, and flows out, in the order of the run, once the place is
// given up. The log then reads the same however late the line came.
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

  // Names a place kept with keep_place; 0 is never one (a disabled log keeps none).
  using Place = std::uint64_t;
  // Keeps a place here for lines of frame `frame` that come later.
  Place keep_place(std::int64_t frame);
  // Writes a line into the place, after those already in it, dated with the place's frame. The
  // place must still be kept.
  void emit_into(Place place, std::string_view event, nlohmann::ordered_json fields = {});
  // Gives the place up: its lines, and the lines behind it, are written once no earlier place is
  // kept. Giving up 0 does nothing.
  void give_up(Place place);
  // Lines wait behind a place still kept.
  bool holding() const { return !held_.empty(); }

 private:
  // A place kept, with its lines so far and the lines emitted after it, up to the next place.
  struct Held {
    Place place = 0;
    std::int64_t frame = 0;
    bool kept = true;
    std::string inside;
    std::string after;
  };

  static std::string line(std::int64_t frame, std::string_view event,
                          nlohmann::ordered_json fields);
  void write(const std::string& text);
  Held* find(Place place);

  // Set only when the log opened its own file; `out_` then points at it.
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
  // In the order kept; the first one is always still kept.
  std::deque<Held> held_;
  Place next_place_ = 1;
};

}  // namespace engine
