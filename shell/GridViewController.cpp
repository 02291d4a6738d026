#include "shell/GridViewController.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"

namespace po {

namespace {
constexpr int kLastPage = 2;
}  // namespace

void GridViewController::on_pointer_down() {
  from_page_ = shown_page();
}

void GridViewController::on_drag_end(engine::Vec2 pressed_at, engine::Vec2 released_at) {
  // A drag whose press this object did not hear (its button went inactive and back) starts
  // from the page shown now.
  const int from = from_page_ >= 0 ? from_page_ : shown_page();
  from_page_ = -1;
  int by = 0;
  switch (GetDragDirection(pressed_at, released_at)) {
    case DraggedDirection::Left:
      // The finger pulled the page away to the left: the next one comes in from the right.
      by = +1;
      break;
    case DraggedDirection::Right:
      by = -1;
      break;
    case DraggedDirection::Up:
    case DraggedDirection::Down:
      return;
  }
  if (animator)
    animator->set_integer("st", std::clamp(from + by, 0, kLastPage));
}

int GridViewController::shown_page() const {
  return animator ? std::clamp(animator->get_integer("st"), 0, kLastPage) : 0;
}

GridViewController::DraggedDirection GridViewController::GetDragDirection(
    engine::Vec2 pressed_at, engine::Vec2 released_at) {
  const float dx = released_at.x - pressed_at.x;
  // Screen y points down; flipped so that positive means toward the top of the screen.
  const float up = pressed_at.y - released_at.y;
  // Only the ratio of the components matters, so the drag need not be scaled to length 1; a
  // drag of length 0 stays (0, 0) and falls through to Down.
  if (std::abs(dx) > std::abs(up))
    return dx > 0 ? DraggedDirection::Right : DraggedDirection::Left;
  return up > 0 ? DraggedDirection::Up : DraggedDirection::Down;
}

}  // namespace po
