/*
 * Plays parsed scripts through a ScriptCursor and checks which actions come out on which frame.
 * Some tests turn the whole run into lines of text with timeline and describe, so one comparison
 * covers frame, order and source line at once; the others call take themselves to look at skipped
 * frames, end_frame and finished. Frames are asked for in rising order, and what one call hands
 * out does not come again.
 */
#include "app/ScriptCursor.h"

#include <gtest/gtest.h>

#include <sstream>

namespace po {
namespace {

// ASSERT cannot be used in a function that returns a value, so a script that fails to parse is
// reported and replaced by an empty one, without calling value() on the failure.
InputScript parse(std::string_view text) {
  ParseResult<InputScript> result = parse_input_script(text, "run.txt");
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? std::move(result).value() : InputScript{};
}

std::string describe(int frame, const ScriptAction& action) {
  std::ostringstream out;
  out << frame << " ";
  switch (action.kind) {
    case ScriptAction::Kind::kKeyDown:
      out << "key down " << action.command->name;
      break;
    case ScriptAction::Kind::kKeyUp:
      out << "key up " << action.command->name;
      break;
    case ScriptAction::Kind::kPointerDown:
      out << "down " << action.x << " " << action.y;
      break;
    case ScriptAction::Kind::kPointerMove:
      out << "move " << action.x << " " << action.y;
      break;
    case ScriptAction::Kind::kPointerUp:
      out << "up " << action.x << " " << action.y;
      break;
    case ScriptAction::Kind::kPressDown:
      out << "press down " << action.command->name;
      break;
    case ScriptAction::Kind::kPressUp:
      out << "press up " << action.command->name;
      break;
    case ScriptAction::Kind::kClock:
      out << "clock " << action.command->minutes;
      break;
    case ScriptAction::Kind::kQuit:
      out << "quit";
      break;
  }
  out << " (line " << action.command->line << ")";
  return out.str();
}

// Everything the script does, frame by frame, as the game loop would ask for it.
std::vector<std::string> timeline(const InputScript& script) {
  ScriptCursor cursor(script);
  std::vector<std::string> lines;
  // Three frames beyond the end are asked for too, so that an action coming late would show up in
  // the list.
  for (int frame = 0; frame < cursor.end_frame() + 3; ++frame) {
    for (const ScriptAction& action : cursor.take(frame)) {
      lines.push_back(describe(frame, action));
    }
  }
  EXPECT_TRUE(cursor.finished());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ScriptCursor, KeysPressesAndTapsGoUpOnTheNextFrame) {
  const InputScript script = parse(
      "2 key left\n"
      "4 press Shop Button\n"
      "6 tap 10.5 20\n");
  EXPECT_EQ(timeline(script), (Lines{
                                  "2 key down left (line 1)",
                                  "3 key up left (line 1)",
                                  "4 press down Shop Button (line 2)",
                                  "5 press up Shop Button (line 2)",
                                  "6 down 10.5 20 (line 3)",
                                  "7 up 10.5 20 (line 3)",
                              }));
}

// Three steps from (0, 100) to (30, 40) are +10 in x and -20 in y each; the first move comes one
// frame after the down.
TEST(ScriptCursor, DragMovesInEqualStepsReachingTheEndOnFramePlusNAndLetsGoAfter) {
  const InputScript script = parse("2 drag 0 100 30 40 3\n");
  EXPECT_EQ(timeline(script), (Lines{
                                  "2 down 0 100 (line 1)",
                                  "3 move 10 80 (line 1)",
                                  "4 move 20 60 (line 1)",
                                  "5 move 30 40 (line 1)",
                                  "6 up 30 40 (line 1)",
                              }));
}

TEST(ScriptCursor, DragEndsExactlyOnItsEndPointWhateverTheRounding) {
  const InputScript script = parse("0 drag 0.1 0.2 539.7 959.3 7\n");
  ScriptCursor cursor(script);
  std::vector<ScriptAction> last;
  // Each take replaces the one before, so last ends up with frame 7, the final move for N = 7; the
  // release is not due until frame 8.
  for (int frame = 0; frame <= 7; ++frame) {
    last = cursor.take(frame);
  }
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].kind, ScriptAction::Kind::kPointerMove);
  // Compared exactly, not nearly: a point reached by adding up sevenths could miss the end by a
  // rounding error.
  EXPECT_EQ(last[0].x, 539.7f);
  EXPECT_EQ(last[0].y, 959.3f);
}

// The releases of frame 5's commands come first on frame 6, which is what lets left go up and down
// again within that frame. Quit does not cut the cursor short: the releases due on frame 7 still
// follow it.
TEST(ScriptCursor, WithinAFrameEarlierCommandsLetGoBeforeNewOnesStartInFileOrder) {
  const InputScript script = parse(
      "5 tap 1 1\n"
      "5 key left\n"
      "6 key right\n"
      "6 tap 2 2\n"
      "6 key left\n"
      "6 clock 1.5\n"
      "6 quit\n");
  EXPECT_EQ(timeline(script), (Lines{
                                  "5 down 1 1 (line 1)",
                                  "5 key down left (line 2)",
                                  "6 up 1 1 (line 1)",
                                  "6 key up left (line 2)",
                                  "6 key down right (line 3)",
                                  "6 down 2 2 (line 4)",
                                  "6 key down left (line 5)",
                                  "6 clock 1.5 (line 6)",
                                  "6 quit (line 7)",
                                  "7 key up right (line 3)",
                                  "7 up 2 2 (line 4)",
                                  "7 key up left (line 5)",
                              }));
}

TEST(ScriptCursor, KeysGoUpWhileADragIsStillMoving) {
  const InputScript script = parse(
      "0 drag 0 0 4 4 2\n"
      "1 key space\n");
  EXPECT_EQ(timeline(script), (Lines{
                                  "0 down 0 0 (line 1)",
                                  "1 move 2 2 (line 1)",
                                  "1 key down space (line 2)",
                                  "2 move 4 4 (line 1)",
                                  "2 key up space (line 2)",
                                  "3 up 4 4 (line 1)",
                              }));
}

TEST(ScriptCursor, SkippedFramesAreHandedOutWithTheNextFrameAsked) {
  const InputScript script = parse(
      "1 key up\n"
      "3 tap 5 5\n");
  ScriptCursor cursor(script);
  EXPECT_TRUE(cursor.take(0).empty());
  // Jumping from 0 to 10 must lose nothing: the actions due on frames 1, 2, 3 and 4 come in that
  // order from one call.
  const std::vector<ScriptAction> actions = cursor.take(10);
  std::vector<ScriptAction::Kind> kinds;
  for (const ScriptAction& action : actions) {
    kinds.push_back(action.kind);
  }
  EXPECT_EQ(kinds, (std::vector<ScriptAction::Kind>{
                       ScriptAction::Kind::kKeyDown, ScriptAction::Kind::kKeyUp,
                       ScriptAction::Kind::kPointerDown, ScriptAction::Kind::kPointerUp}));
  EXPECT_TRUE(cursor.finished());
  EXPECT_TRUE(cursor.take(11).empty());
}

TEST(ScriptCursor, EndFrameIsTheFirstFrameWithNothingLeft) {
  struct Case {
    std::string_view text;
    int end_frame;
  };
  // Quit and clock end one frame after their own; a key needs another for its release (4 + 2 = 6),
  // and a drag its N frames as well (4 + 10 + 2 = 16). In the last script the drag outlasts the
  // later key, so the last command alone does not decide the end.
  for (const Case& test : std::vector<Case>{{"", 0},
                                            {"0 quit", 1},
                                            {"4 clock 5", 5},
                                            {"4 key left", 6},
                                            {"4 drag 0 0 1 1 10\n5 key left", 16}}) {
    SCOPED_TRACE(test.text);
    const InputScript script = parse(test.text);
    ScriptCursor cursor(script);
    EXPECT_EQ(cursor.end_frame(), test.end_frame);
    EXPECT_EQ(cursor.finished(), test.end_frame == 0);
    // For "0 quit" the end is 1, so there is no earlier frame to ask for and this half is skipped.
    if (test.end_frame >= 2) {
      cursor.take(test.end_frame - 2);
      EXPECT_FALSE(cursor.finished());
    }
    if (test.end_frame >= 1) {
      cursor.take(test.end_frame - 1);
      EXPECT_TRUE(cursor.finished());
    }
  }
}

TEST(ScriptCursor, ALongDragCostsNothingUntilItsFramesAreAsked) {
  const InputScript script = parse("0 drag 0 0 1000 0 1000000000\n");
  ScriptCursor cursor(script);
  // This is 0 + 1000000000 + 2. Even a start frame and N both at their limits give 2000000002,
  // which still fits a 32-bit int.
  EXPECT_EQ(cursor.end_frame(), 1'000'000'002);
  EXPECT_EQ(cursor.take(0).size(), 1u);
  const std::vector<ScriptAction> second = cursor.take(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, ScriptAction::Kind::kPointerMove);
  EXPECT_FALSE(cursor.finished());
}

}  // namespace
}  // namespace po
