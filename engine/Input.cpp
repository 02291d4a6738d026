/*
 * Turns press, move and release calls into state a frame can read: what is held persists, while
 * the went-down and went-up flags last until the next begin_frame. A touch begins in pointer_down,
 * follows pointer_move, ends in pointer_up and is dropped a frame later.
 */
#include "engine/Input.h"

#include <algorithm>
#include <utility>

namespace engine {

void Input::begin_frame() {
  went_down_.fill(false);
  pointer_went_down_ = false;
  pointer_went_up_ = false;
  // A touch that ended last frame is gone; the others stand still until they move.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
  // Runs after the flags are cleared, so the release counts in the new frame and pointer_up,
  // finding pointer_went_down_ false, does not hold it again.
  if (held_release_)
    pointer_up(*std::exchange(held_release_, std::nullopt));
}

void Input::press_key(Key key) {
  if (!held_[index(key)])
    went_down_[index(key)] = true;
  held_[index(key)] = true;
}

void Input::release_key(Key key) {
  held_[index(key)] = false;
}

void Input::pointer_down(Vec2 position) {
  pointer_ = position;
  if (pointer_down_)
    return;
  pointer_down_ = true;
  pointer_went_down_ = true;
  touches_.push_back({0, position, TouchPhase::Began});
}

void Input::pointer_move(Vec2 position) {
  pointer_ = position;
  if (!pointer_down_)
    return;
  for (auto& t : touches_) {
    if (t.phase == TouchPhase::Ended)
      continue;
    t.position = position;
    // A touch that begins and moves in one frame stays Began, or its start would go unseen.
    if (t.phase != TouchPhase::Began)
      t.phase = TouchPhase::Moved;
  }
}

void Input::pointer_up(Vec2 position) {
  pointer_ = position;
  if (!pointer_down_)
    return;
  if (hold_quick_taps_ && pointer_went_down_) {
    held_release_ = position;
    return;
  }
  pointer_down_ = false;
  pointer_went_up_ = true;
  for (auto& t : touches_) {
    t.position = position;
    t.phase = TouchPhase::Ended;
  }
}

}  // namespace engine
