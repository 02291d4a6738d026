/*
 * Checks that the recorder turns key and pointer events into script lines, and that those lines
 * replay as the same input. Most cases feed a session to a recorder on a string stream and compare
 * the lines after the header. A press of the pointer becomes a line only once its end is known, so
 * later commands wait behind it and the script stays in frame order. The last test closes the
 * circle through parse_input_script and ScriptCursor.
 */
#include "app/InputRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/InputScript.h"
#include "app/ScriptCursor.h"

namespace po {
namespace {

// Parsed during static initialisation; the dereference relies on the literal being a valid time.
const std::chrono::sys_seconds kStart = *parse_utc_time("2026-10-31T20:00:00Z");

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

// The command lines a recording session wrote, after the three header lines.
std::vector<std::string> record(const std::function<void(InputRecorder&)>& session) {
  std::ostringstream out;
  {
    // The inner scope destroys the recorder before the stream is read. A gesture still down gets
    // its line only then, as the last case of the table needs.
    InputRecorder recorder(out, 42, kStart);
    session(recorder);
  }
  std::vector<std::string> lines = split_lines(out.str());
  EXPECT_GE(lines.size(), 3u);
  // A failed EXPECT does not stop the function, so the count is capped to keep erase within a list
  // of fewer than three lines.
  lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(InputRecorder, HeaderCarriesSeedAndStartTimeAtOnce) {
  std::ostringstream out;
  // This seed is the largest 64-bit unsigned value, which a signed or floating-point conversion on
  // the way would spoil.
  InputRecorder recorder(out, 18446744073709551615u, kStart);
  // The stream is read while the recorder is still alive, so the header has to come from the
  // constructor.
  const Lines lines = split_lines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("# pumpkin-orbit ")) << lines[0];
  EXPECT_EQ(lines[1], "seed 18446744073709551615");
  EXPECT_EQ(lines[2], "now 2026-10-31T20:00:00Z");
}

TEST(InputRecorder, WritesWhatThePlayerDidAsScriptCommands) {
  struct Case {
    std::string_view what;
    std::function<void(InputRecorder&)> session;
    Lines expected;
  };
  // The last number of a drag is the frames between press and release, at least 1: down at 10 and
  // up at 14 gives 14 - 10 - 1 = 3, and a flick within frame 10 gives 1. A tap is written when the
  // pointer ends where it began and is released in the same frame or the next.
  const std::vector<Case> cases = {
      {"a key press, however long it is held",
       [](InputRecorder& r) {
         r.record_key(3, "left");
         r.record_key(40, "return");
       },
       {"3 key left", "40 key return"}},
      {"a second press of a key inside one frame",
       [](InputRecorder& r) {
         // Repeats are dropped per key and per frame: the second space in frame 3 goes, while r in
         // frame 3 and space in frame 4 stay.
         r.record_key(3, "space");
         r.record_key(3, "space");
         r.record_key(3, "r");
         r.record_key(4, "space");
       },
       {"3 key space", "3 key r", "4 key space"}},
      {"shift written with the key it modifies, so that the replay holds it for Shift+Tab",
       [](InputRecorder& r) {
         r.record_key(7, "tab", /*with_shift=*/true);
         r.record_key(8, "tab", /*with_shift=*/true);     // shift still held from frame 7
         r.record_key(8, "return", /*with_shift=*/true);  // the same shift, written once
       },
       {"7 key shift", "7 key tab", "8 key shift", "8 key tab", "8 key return"}},
      {"a click held for a while without moving",
       [](InputRecorder& r) {
         // The pointer never moves, yet this is no tap: the drag with equal ends is what carries
         // the length of the hold.
         r.record_pointer_down(10, 100, 200);
         r.record_pointer_move(11, 100, 200);
         r.record_pointer_up(14, 100, 200);
       },
       {"10 drag 100 200 100 200 3"}},
      {"a quick click",
       [](InputRecorder& r) {
         r.record_pointer_down(10, 100, 200);
         r.record_pointer_up(11, 100, 200);
       },
       {"10 tap 100 200"}},
      {"a click with fractional coordinates",
       [](InputRecorder& r) {
         r.record_pointer_down(0, 12.5f, 0.1f);
         r.record_pointer_up(0, 12.5f, 0.1f);
       },
       {"0 tap 12.5 0.1"}},
      {"a drag over the frames it took",
       [](InputRecorder& r) {
         r.record_pointer_down(10, 0, 0);
         r.record_pointer_move(11, 5, 7);
         r.record_pointer_move(12, 10, 10);
         r.record_pointer_up(14, 10, 10);
       },
       {"10 drag 0 0 10 10 3"}},
      {"a flick inside one frame",
       [](InputRecorder& r) {
         // No move is reported, so the end point has to come from the release itself.
         r.record_pointer_down(10, 0, 0);
         r.record_pointer_up(10, -3, 4);
       },
       {"10 drag 0 0 -3 4 1"}},
      {"a pointer that wandered off and came back",
       [](InputRecorder& r) {
         // Only the two ends and the duration are kept; the visit to 50, 50 is lost. It still
         // becomes a drag because the release comes five frames after the press.
         r.record_pointer_down(10, 1, 1);
         r.record_pointer_move(12, 50, 50);
         r.record_pointer_up(15, 1, 1);
       },
       {"10 drag 1 1 1 1 4"}},
      {"keys pressed during a drag follow it",
       [](InputRecorder& r) {
         // The key at 11 and the quit at 12 are held back until the release at 13 completes the
         // line that starts at 10. The key at 9 came before the press and does not wait.
         r.record_key(9, "up");
         r.record_pointer_down(10, 0, 0);
         r.record_key(11, "space");
         r.record_quit(12);
         r.record_pointer_up(13, 9, 9);
         r.record_key(13, "down");
       },
       {"9 key up", "10 drag 0 0 9 9 2", "11 key space", "12 quit", "13 key down"}},
      {"hovering, a stray up and a second down while down",
       [](InputRecorder& r) {
         // Hovering and a release without a press write nothing. The second press at 8, 8 is
         // ignored, so the drag still starts from 5, 5 at frame 3.
         r.record_pointer_move(1, 5, 5);
         r.record_pointer_up(2, 5, 5);
         r.record_pointer_down(3, 5, 5);
         r.record_pointer_down(4, 8, 8);
         r.record_pointer_up(5, 5, 5);
       },
       {"3 drag 5 5 5 5 1"}},
      {"a second click inside the frame the replay lets go",
       [](InputRecorder& r) {
         // A script click begun in frame 10 is still down for the rest of that frame, so the
         // second click there is dropped along with its move and release. The one in frame 11 is
         // kept.
         r.record_pointer_down(10, 1, 1);
         r.record_pointer_up(10, 1, 1);
         r.record_pointer_down(10, 2, 2);
         r.record_pointer_move(10, 3, 3);
         r.record_pointer_up(10, 3, 3);
         r.record_pointer_down(11, 4, 4);
         r.record_pointer_up(11, 4, 4);
       },
       {"10 tap 1 1", "11 tap 4 4"}},
      {"a gesture still down when the recording ends",
       [](InputRecorder& r) {
         // Without a release, the last known position, 2, 2, serves as the end point. The waiting
         // key follows the drag.
         r.record_pointer_down(5, 1, 1);
         r.record_pointer_move(8, 2, 2);
         r.record_key(9, "escape");
       },
       {"5 drag 1 1 2 2 3", "9 key escape"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(record(test.session), test.expected);
  }
}

TEST(InputRecorder, EachLineIsOnTheStreamAsSoonAsItIsKnown) {
  std::ostringstream out;
  InputRecorder recorder(out, 1, kStart);
  recorder.record_key(1, "left");
  EXPECT_EQ(split_lines(out.str()).back(), "1 key left");
  recorder.record_pointer_down(2, 0, 0);
  recorder.record_key(3, "right");
  // The drag's line is not known yet, and the key must come after it.
  EXPECT_EQ(split_lines(out.str()).back(), "1 key left");
  recorder.record_pointer_up(4, 1, 1);
  // The release lets out the drag and then the waiting key, which is therefore the last line.
  EXPECT_EQ(split_lines(out.str()).back(), "3 key right");
}

TEST(InputRecorder, ReportsAStreamThatStoppedTakingWrites) {
  std::ostringstream out;
  InputRecorder recorder(out, 1, kStart);
  EXPECT_FALSE(recorder.failed());
  // Sets the state a failing write would leave, so the next record must be noticed as lost.
  out.setstate(std::ios::badbit);
  recorder.record_key(0, "left");
  EXPECT_TRUE(recorder.failed());
}

// What a replay's game loop is fed, in the script cursor's words.
struct Fed {
  int frame;
  ScriptAction::Kind kind;
  std::string name;
  float x;
  float y;
  // Compares the floats exactly, so a coordinate rounded on its way through the text fails the
  // test.
  friend bool operator==(const Fed&, const Fed&) = default;
};

TEST(InputRecorder, ARecordingParsesBackAndReplaysTheSameDownsAtTheSamePlaces) {
  // Coordinates a real window gives: fractions of a logical pixel that have no short decimal.
  const float x1 = 1.0f / 3.0f;
  // The closest float below 540; printed with too few digits it would read back as 540.
  const float y1 = 539.99994f;
  const float x2 = 123.4f;
  // Small enough that a fixed number of decimals could turn it into zero.
  const float y2 = 1e-7f;
  std::ostringstream out;
  {
    InputRecorder recorder(out, 77, kStart);
    recorder.record_key(0, "right");
    recorder.record_pointer_down(5, x1, y1);
    recorder.record_pointer_up(7, x1, y1);
    recorder.record_key(7, "left");
    recorder.record_pointer_down(8, x2, y2);
    recorder.record_pointer_move(9, 200, 300);
    recorder.record_key(9, "r");
    recorder.record_pointer_up(10, -0.5f, 960);
    recorder.record_quit(20);
  }
  const ParseResult<InputScript> parsed = parse_input_script(out.str(), "recorded.txt");
  // Has to stop the test on failure, because value() is used from here on.
  ASSERT_TRUE(parsed.ok()) << parsed.error() << "\n" << out.str();
  EXPECT_EQ(parsed.value().seed, 77u);
  EXPECT_EQ(parsed.value().now, kStart);

  std::vector<Fed> fed;
  ScriptCursor cursor(parsed.value());
  // end_frame is one past the last frame to play, and it must exceed 20 for the quit to be taken.
  for (int frame = 0; frame < cursor.end_frame(); ++frame) {
    for (const ScriptAction& action : cursor.take(frame)) {
      // Moves are left out because a drag line holds only its ends, so the recorded stop at 200,
      // 300 cannot come back.
      if (action.kind == ScriptAction::Kind::kPointerMove) {
        continue;
      }
      fed.push_back({frame, action.kind, action.command->name, action.x, action.y});
    }
  }
  using Kind = ScriptAction::Kind;
  // A replayed key goes up one frame after it goes down, so the press at 7 is released at 8. The
  // pointer goes up at its recorded frame: the hold from 5 is written with length 1 and ends at 5
  // + 1 + 1 = 7. The order within a frame is compared too.
  const std::vector<Fed> expected = {
      {0, Kind::kKeyDown, "right", 0, 0},
      {1, Kind::kKeyUp, "right", 0, 0},
      {5, Kind::kPointerDown, "", x1, y1},
      {7, Kind::kPointerUp, "", x1, y1},
      {7, Kind::kKeyDown, "left", 0, 0},
      {8, Kind::kKeyUp, "left", 0, 0},
      {8, Kind::kPointerDown, "", x2, y2},
      {9, Kind::kKeyDown, "r", 0, 0},
      {10, Kind::kPointerUp, "", -0.5f, 960},
      {10, Kind::kKeyUp, "r", 0, 0},
      {20, Kind::kQuit, "", 0, 0},
  };
  EXPECT_EQ(fed, expected) << out.str();
}

}  // namespace
}  // namespace po
