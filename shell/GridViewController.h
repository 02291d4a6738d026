#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Animator;
}

namespace po {

// Pages a three-page panel by drags on its own UI element: a drag to the left shows the next
// page, to the right the previous one; up and down drags change nothing. Only the end of a
// drag counts, however long it was. The integer parameter "st" of `animator` is the page the
// panel shows: a drag steps from the page shown when it began, so drags agree with the panel's
// arrows, and a drag that is also a swipe turns one page, not two.
class GridViewController : public engine::Behaviour {
 public:
  enum class DraggedDirection { Up = 0, Down = 1, Right = 2, Left = 3 };

  // Notes the page shown as the drag begins on this object's button.
  void on_pointer_down() override;
  void on_drag_end(engine::Vec2 pressed_at, engine::Vec2 released_at) override;

  // The direction of a drag between two screen points (logical pixels, y down). Mostly
  // sideways is Right or Left; otherwise Up when the finger went toward the top of the screen,
  // else Down: equal components count as vertical and a drag that ends where it began is Down.
  static DraggedDirection GetDragDirection(engine::Vec2 pressed_at, engine::Vec2 released_at);

  // Scene data: the animation parameters it drives; nothing is written while it is null.
  engine::Animator* animator = nullptr;

 private:
  int shown_page() const;

  // The page shown when the current drag began; -1 between drags.
  int from_page_ = -1;
};

}  // namespace po
