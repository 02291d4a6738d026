/*
 * Replays a parsed script as a stream of actions. take() walks each frame not yet handed out, and
 * take_one_frame() settles the commands still held before it starts new ones. Held commands and
 * actions point into the script's command vector, so that vector must stay unchanged while they
 * are in use.
 */
#include "app/ScriptCursor.h"

#include <algorithm>
#include <cassert>

namespace po {

ScriptCursor::ScriptCursor(const InputScript& script) : script_(script) {
  for (const ScriptCommand& command : script_.commands) {
    // One past the last release: a drag on frame 10 over 4 frames lets go on 15, giving 16. An
    // empty script leaves 0 and is finished at once.
    end_frame_ = std::max(end_frame_, command.release_frame() + 1);
  }
}

std::vector<ScriptAction> ScriptCursor::take(int frame) {
  assert(frame >= next_frame_ && "frames must be asked in increasing order");
  std::vector<ScriptAction> actions;
  // Past the end there is nothing to walk through, however far the game runs.
  const int last = std::min(frame, end_frame_ - 1);
  for (int f = next_frame_; f <= last; ++f) {
    take_one_frame(f, actions);
  }
  next_frame_ = frame + 1;
  return actions;
}

void ScriptCursor::take_one_frame(int frame, std::vector<ScriptAction>& out) {
  using Kind = ScriptCommand::Kind;
  using Action = ScriptAction::Kind;

  // The predicate also emits: a drag acts on each frame, the others only on their release frame,
  // and returning true drops the command.
  std::erase_if(holding_, [&](const ScriptCommand* command) {
    const bool releases = frame == command->release_frame();
    if (command->kind != Kind::kDrag && !releases) {
      return false;
    }
    switch (command->kind) {
      case Kind::kKey:
        out.push_back({Action::kKeyUp, command});
        break;
      case Kind::kPress:
        out.push_back({Action::kPressUp, command});
        break;
      case Kind::kTap:
        out.push_back({Action::kPointerUp, command, command->x, command->y});
        break;
      case Kind::kDrag: {
        if (releases) {
          out.push_back({Action::kPointerUp, command, command->end_x, command->end_y});
          break;
        }
        const int step = frame - command->frame;
        if (step == command->drag_frames) {
          // Exactly the end point, whatever the rounding of the steps before.
          out.push_back({Action::kPointerMove, command, command->end_x, command->end_y});
          break;
        }
        // Step 3 of 4 gives t = 0.75, so a drag from x 10 to 50 is at 40.
        const float t = static_cast<float>(static_cast<double>(step) / command->drag_frames);
        out.push_back({Action::kPointerMove, command,
                       command->x + (command->end_x - command->x) * t,
                       command->y + (command->end_y - command->y) * t});
        break;
      }
      case Kind::kClock:
      case Kind::kQuit:
        assert(false && "clock and quit hold nothing");
        break;
    }
    return releases;
  });

  while (next_command_ < script_.commands.size() &&
         script_.commands[next_command_].frame <= frame) {
    const ScriptCommand* command = &script_.commands[next_command_++];
    assert(command->frame == frame && "commands are in frame order and every frame is walked");
    switch (command->kind) {
      case Kind::kKey:
        out.push_back({Action::kKeyDown, command});
        break;
      case Kind::kPress:
        out.push_back({Action::kPressDown, command});
        break;
      case Kind::kTap:
      case Kind::kDrag:
        out.push_back({Action::kPointerDown, command, command->x, command->y});
        break;
      case Kind::kClock:
        out.push_back({Action::kClock, command});
        break;
      case Kind::kQuit:
        out.push_back({Action::kQuit, command});
        break;
    }
    // Held only after the pass above, so the first move or up comes on a later frame. Clock and
    // quit release on their own frame and never get in.
    if (command->release_frame() > command->frame) {
      holding_.push_back(command);
    }
  }
}

}  // namespace po
