#include "app/InputRecorder.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "engine/KeyNames.h"

namespace po {

namespace {

// The shortest plain decimal that reads back as the same float, so a replay puts the pointer on
// exactly the same spot.
std::string number_text(float value) {
  assert(std::isfinite(value));
  char text[128];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  assert(error == std::errc());
  return std::string(text, end);
}

}  // namespace

InputRecorder::InputRecorder(std::ostream& out, std::uint64_t seed, std::chrono::sys_seconds now)
    : out_(out) {
  write_line("# " + version_text() + " input recording; replay with --headless --input FILE");
  write_line("seed " + std::to_string(seed));
  write_line("now " + format_utc_time(now));
}

InputRecorder::~InputRecorder() {
  finish();
}

void InputRecorder::record_key(int frame, std::string_view name, bool with_shift) {
  assert(engine::key_named(name) && "a key of the game");
  if (with_shift)
    record_key(frame, engine::name_of(engine::Key::Shift));
  see_frame(frame);
  const auto free = key_free_frame_.find(name);
  if (free != key_free_frame_.end() && frame < free->second) {
    return;
  }
  key_free_frame_.insert_or_assign(std::string(name), frame + 1);
  add_line(std::to_string(frame) + " key " + std::string(name));
}

void InputRecorder::record_pointer_down(int frame, float x, float y) {
  see_frame(frame);
  if (gesture_ || ignoring_gesture_) {
    return;
  }
  if (frame < pointer_free_frame_) {
    ignoring_gesture_ = true;
    return;
  }
  gesture_ = Gesture{frame, x, y, x, y, false};
}

void InputRecorder::record_pointer_move(int frame, float x, float y) {
  see_frame(frame);
  if (!gesture_) {
    return;
  }
  gesture_->last_x = x;
  gesture_->last_y = y;
  gesture_->moved = gesture_->moved || x != gesture_->x || y != gesture_->y;
}

void InputRecorder::record_pointer_up(int frame, float x, float y) {
  see_frame(frame);
  if (ignoring_gesture_) {
    ignoring_gesture_ = false;
    return;
  }
  if (!gesture_) {
    return;
  }
  record_pointer_move(frame, x, y);
  close_gesture(frame);
}

void InputRecorder::record_quit(int frame) {
  see_frame(frame);
  add_line(std::to_string(frame) + " quit");
}

void InputRecorder::finish() {
  if (finished_) {
    return;
  }
  if (gesture_) {
    close_gesture(last_frame_);
  }
  finished_ = true;
}

void InputRecorder::see_frame(int frame) {
  assert(!finished_ && "nothing may be recorded after finish()");
  assert(frame >= last_frame_ && frame <= kMaxScriptFrame && "frames never go back");
  last_frame_ = frame;
}

void InputRecorder::close_gesture(int frame) {
  const Gesture gesture = *gesture_;
  gesture_.reset();
  std::string line = std::to_string(gesture.frame);
  if (gesture.moved) {
    // The replay reaches the end point one frame before it lets go, so that it lets go on the
    // frame the player did (or one later, for a drag that only lasted a frame).
    const int frames = std::max(1, frame - gesture.frame - 1);
    line += " drag " + number_text(gesture.x) + " " + number_text(gesture.y) + " " +
            number_text(gesture.last_x) + " " + number_text(gesture.last_y) + " " +
            std::to_string(frames);
    pointer_free_frame_ = gesture.frame + frames + 1;
  } else if (frame - gesture.frame <= 1) {
    line += " tap " + number_text(gesture.x) + " " + number_text(gesture.y);
    pointer_free_frame_ = gesture.frame + 1;
  } else {
    // A press held in place: a drag that stays put lets go on the player's frame, where a tap
    // would let go at once (and a button that acts on release would act too early).
    const int frames = frame - gesture.frame - 1;
    line += " drag " + number_text(gesture.x) + " " + number_text(gesture.y) + " " +
            number_text(gesture.x) + " " + number_text(gesture.y) + " " + std::to_string(frames);
    pointer_free_frame_ = gesture.frame + frames + 1;
  }
  write_line(line);
  for (const std::string& held : held_back_) {
    write_line(held);
  }
  held_back_.clear();
}

void InputRecorder::add_line(std::string line) {
  if (gesture_) {
    held_back_.push_back(std::move(line));
  } else {
    write_line(line);
  }
}

void InputRecorder::write_line(const std::string& line) {
  out_ << line << '\n';
  out_.flush();
}

}  // namespace po
