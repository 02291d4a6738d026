/*
 * Checks how key and pointer events turn into per-frame state: begin_frame() opens a frame, events
 * follow, and the queries answer for that frame.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"

namespace {

using engine::Input;
using engine::TouchPhase;

TEST(Input, AHeldKeyGoesDownOnceAndTheTouchFollowsThePointer) {
  Input in;
  in.begin_frame();
  in.press_key(engine::Key::Left);
  in.pointer_down({10, 20});
  EXPECT_TRUE(in.key_went_down(engine::Key::Left));
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);

  in.begin_frame();
  in.press_key(engine::Key::Left);  // a repeat while held
  in.pointer_move({30, 20});
  EXPECT_FALSE(in.key_went_down(engine::Key::Left));
  EXPECT_TRUE(in.key_held(engine::Key::Left));
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);

  in.begin_frame();
  in.pointer_up({40, 20});
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  // An ended touch stays listed for the rest of its frame and is dropped by the next
  // begin_frame().
  in.begin_frame();
  EXPECT_TRUE(in.touches().empty());
}

TEST(Input, AQuickTapIsHeldUntilTheNextFrameWhenAsked) {
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold);
    Input in;
    in.set_hold_quick_taps(hold);
    in.begin_frame();
    in.pointer_down({5, 5});
    in.pointer_up({5, 5});
    EXPECT_TRUE(in.pointer_went_down());
    // Without holding, down and up both show in the first frame; with it, the up is put off to the
    // second.
    EXPECT_EQ(in.pointer_went_up(), !hold);
    in.begin_frame();
    EXPECT_EQ(in.pointer_went_up(), hold);
    EXPECT_FALSE(in.pointer_held());
  }
}

}  // namespace
