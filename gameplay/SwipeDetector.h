#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

namespace po {

// Pages a three-page panel by swipes inside a touch area: a swipe to the left shows the next
// page, to the right the previous one; up and down swipes are only logged. The integer
// animation parameter "st" of this object's animator is the page the panel shows: a touch's
// swipes step from the page shown when the touch began, so they agree with the panel's arrows,
// and a swipe that is also a drag of the panel's drag surface turns one page, not two. It never
// steers the rotor.
//
// A swipe is a travel of more than a fifth of the screen width, mostly along one axis. The
// start point moves to the current point after each recognised swipe, so one long drag can
// make several swipes unless swipes are recognised only when the finger lifts.
class SwipeDetector : public engine::Behaviour {
 public:
  // A touch that was already down when the detector (re)appeared is not its to judge.
  void on_became_active() override { began_ = false; }
  void on_frame() override;

 private:
  // Screen pixels: latest position of the tracked touch, and where the current swipe started.
  engine::Vec2 fingerDown;
  engine::Vec2 fingerUp;

 public:
  // Scene data: true to recognise swipes only when the finger lifts.
  bool detectSwipeOnlyAfterRelease = false;
  // Minimum travel in pixels. Recomputed from the screen width at every check, so a value set
  // in the scene never takes effect.
  float SWIPE_THRESHOLD = 20;
  // Scene data: the area in which touches count; its object carries the BoxCollider that the
  // touch must hit.
  engine::Object* touchArea = nullptr;

 private:
  void checkSwipe();
  float verticalMove() const;
  float horizontalValMove() const;
  void OnSwipeUp();
  void OnSwipeDown();
  void OnSwipeLeft();
  void OnSwipeRight();
  void turn(int by);
  int shown_page() const;

  // The page the current touch has reached: the page shown when it began, then one step per
  // recognised swipe.
  int page_ = 0;
  // A touch began in the area while the detector was watching; only such a touch can swipe.
  bool began_ = false;
};

}  // namespace po
