#pragma once

#include <cstddef>
#include <vector>

#include "app/InputScript.h"

namespace po {

// One thing the game loop feeds into its input, clock or run state on a frame.
struct ScriptAction {
  enum class Kind {
    kKeyDown,      // command->name is the key
    kKeyUp,        // command->name is the key
    kPointerDown,  // at x y
    kPointerMove,  // to x y
    kPointerUp,    // at x y
    kPressDown,    // on the centre of the active UI object command->name, found by the game
    kPressUp,      // where the matching kPressDown put the pointer
    kClock,        // the wall clock jumps by command->minutes
    kQuit,
  };

  Kind kind = Kind::kQuit;
  // The script line it comes from (for its names, numbers and line number); never null.
  const ScriptCommand* command = nullptr;
  float x = 0;
  float y = 0;
};

// Walks a script frame by frame, turning its commands into the downs, moves and ups they stand
// for. Within a frame, what earlier commands still owe comes first (key ups, drag moves, pointer
// ups, in the order those commands started), then the commands on that frame in file order; so
// a tap on the frame an earlier tap lets go sees the pointer go up before it goes down again.
class ScriptCursor {
 public:
  // `script` must outlive the cursor.
  explicit ScriptCursor(const InputScript& script);

  // The actions due on `frame`. Frames must be asked in increasing order; the actions of frames
  // skipped in between come first, in frame order, so nothing is lost.
  std::vector<ScriptAction> take(int frame);

  // The first frame on which the script has nothing more to do.
  int end_frame() const { return end_frame_; }
  bool finished() const { return next_frame_ >= end_frame_; }

 private:
  void take_one_frame(int frame, std::vector<ScriptAction>& out);

  const InputScript& script_;
  int end_frame_ = 0;
  // The next frame not yet handed out, and the first command not yet started.
  int next_frame_ = 0;
  std::size_t next_command_ = 0;
  // Commands that have started and still owe a move or an up, in the order they started.
  std::vector<const ScriptCommand*> holding_;
};

}  // namespace po
