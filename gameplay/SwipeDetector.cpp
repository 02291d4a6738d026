#include "gameplay/SwipeDetector.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "platform/Platform.h"

namespace po {

namespace {
constexpr int kLastPage = 2;
// A fifth of the screen width.
constexpr float kSwipeShare = 0.2f;
}  // namespace

void SwipeDetector::on_frame() {
  const auto& touches = world().input().touches();
  for (const engine::Touch& touch : touches) {
    // Whichever touch is examined, the area test uses the first touch's position: with one
    // finger, the only one that matters, they are the same.
    engine::Camera* camera = engine::Camera::main(world());
    auto* physics = world().services().find<engine::Physics>();
    if (!camera || !physics || !touchArea)
      continue;
    const engine::Vec2 at = camera->screen_to_world(touches.front().position);
    const engine::Collider* hit = physics->overlap_point(at);
    const engine::Collider* area = touchArea->get<engine::BoxCollider>();
    if (!hit || hit != area)
      continue;

    switch (touch.phase) {
      case engine::TouchPhase::Began:
        fingerUp = touch.position;
        fingerDown = touch.position;
        page_ = shown_page();
        began_ = true;
        break;
      case engine::TouchPhase::Moved:
        if (began_ && !detectSwipeOnlyAfterRelease) {
          fingerDown = touch.position;
          checkSwipe();
        }
        break;
      case engine::TouchPhase::Ended:
        if (!began_)
          break;
        began_ = false;
        fingerDown = touch.position;
        checkSwipe();
        break;
      case engine::TouchPhase::Stationary:
        break;
    }
  }
}

void SwipeDetector::checkSwipe() {
  SWIPE_THRESHOLD = engine::Input::kScreenWidth * kSwipeShare;
  const float v = verticalMove();
  const float h = horizontalValMove();
  if (v > SWIPE_THRESHOLD && v > h) {
    // Screen y points down, so a finger that went up the screen has a smaller y now.
    const float up = fingerUp.y - fingerDown.y;
    if (up > 0)
      OnSwipeUp();
    if (up < 0)
      OnSwipeDown();
    fingerUp = fingerDown;
  } else if (h > SWIPE_THRESHOLD && h > v) {
    const float right = fingerDown.x - fingerUp.x;
    if (right > 0)
      OnSwipeRight();
    if (right < 0)
      OnSwipeLeft();
    fingerUp = fingerDown;
  }
  // Otherwise the start point stays, and the travel keeps adding up from it.
}

float SwipeDetector::verticalMove() const {
  return std::abs(fingerDown.y - fingerUp.y);
}

float SwipeDetector::horizontalValMove() const {
  return std::abs(fingerDown.x - fingerUp.x);
}

void SwipeDetector::OnSwipeUp() {
  debug_log(world()).write("Swipe UP");
}

void SwipeDetector::OnSwipeDown() {
  debug_log(world()).write("Swipe Down");
}

void SwipeDetector::OnSwipeLeft() {
  debug_log(world()).write("Swipe Left");
  turn(+1);
}

void SwipeDetector::OnSwipeRight() {
  debug_log(world()).write("Swipe Right");
  turn(-1);
}

void SwipeDetector::turn(int by) {
  page_ = std::clamp(page_ + by, 0, kLastPage);
  // Set also when the page did not change, so the looks always follow the latest swipe.
  if (auto* animator = object().get<engine::Animator>())
    animator->set_integer("st", page_);
}

int SwipeDetector::shown_page() const {
  const auto* animator = object().get<engine::Animator>();
  return animator ? std::clamp(animator->get_integer("st"), 0, kLastPage) : 0;
}

}  // namespace po
