#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace po {

// Writes what a player does in a window as an input script that replays the same run headless:
// the header carries the seed and the start time, then one line per key press and pointer
// gesture. Wall-clock jumps are never recorded: the replay's clock follows --now and game time,
// just as the recorded run's did.
//
// The script only knows one-frame presses and straight drags, so the replay is faithful in
// what went down where and when, not in how long it was held:
// - a key press replays as `key`: down on its frame, up on the next, however long it was held;
// - a pointer that went up where it went down within a frame replays as `tap`; held longer,
//   it replays as a `drag` that stays in place and goes up on the player's frame;
// - a pointer that moved replays as `drag` in a straight line from where it went down to where
//   it went up, reaching that point on the frame before it went up and going up on the same
//   frame as the player's (one frame later for a drag of a single frame).
// A second press of the same key, or a new pointer gesture, that comes before the replay has let
// go of the previous one (only possible within a frame or two) is dropped: the replay cannot put
// it down twice at once.
//
// Every line is flushed when written, so a crash keeps the recording up to the last gesture.
class InputRecorder {
 public:
  // Writes the header at once. `out` must outlive the recorder.
  InputRecorder(std::ostream& out, std::uint64_t seed, std::chrono::sys_seconds now);
  // Finishes the recording if the caller did not.
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // All frames are counted from 0 and never go back between calls.

  // A key went down (not a repeat); `name` is one of engine::kKeyNames. Shift only counts as
  // the modifier of another key: `with_shift` writes a shift on the same frame first, so that
  // the replay holds it while that key goes down (Shift+Tab).
  void record_key(int frame, std::string_view name, bool with_shift = false);
  // The one pointer (mouse or first finger) in logical pixels. A move while up (hovering), an up
  // without a down and a down while already down are ignored.
  void record_pointer_down(int frame, float x, float y);
  void record_pointer_move(int frame, float x, float y);
  void record_pointer_up(int frame, float x, float y);
  // The player closed the game.
  void record_quit(int frame);

  // Writes a gesture still in progress as if it let go on the last frame seen. Nothing may be
  // recorded afterwards.
  void finish();

  // Whether writing failed (disk full, closed file): the recording is incomplete.
  bool failed() const { return out_.fail(); }

 private:
  struct Gesture {
    int frame = 0;
    float x = 0;
    float y = 0;
    // Where the pointer is now, and whether it ever left (x, y).
    float last_x = 0;
    float last_y = 0;
    bool moved = false;
  };

  void see_frame(int frame);
  void close_gesture(int frame);
  // Writes a command line, or holds it back while a gesture that started earlier is open.
  void add_line(std::string line);
  void write_line(const std::string& line);

  std::ostream& out_;
  bool finished_ = false;
  int last_frame_ = 0;
  // Set between a pointer down and its up; `ignoring_gesture_` for a down that was dropped.
  std::optional<Gesture> gesture_;
  bool ignoring_gesture_ = false;
  // Command lines recorded while the gesture is open; they follow its line, which is known only
  // once the pointer goes up.
  std::vector<std::string> held_back_;
  // The frame from which the replay's pointer, or each key, is free to go down again.
  int pointer_free_frame_ = 0;
  std::map<std::string, int, std::less<>> key_free_frame_;
};

}  // namespace po
