/*
 * Pins down what EventLog writes, byte for byte: one JSON object per line, with the frame and
 * event name first and the given fields after them. Output is read back from a string stream, a
 * real file, or FlushedOnly, which keeps text out of sight while it is only buffered. The later
 * tests cover kept places: keep_place() marks a spot in the output, lines emitted after it wait,
 * emit_into() adds lines at the spot, and give_up() lets everything through up to the next place
 * still kept.
 */
#include "engine/EventLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using nlohmann::ordered_json;

// A buffered sink that shows only what has been flushed, the way a file looks after a crash.
class FlushedOnly : public std::streambuf {
 public:
  // With the whole array as the put area, short writes stay in buffer_ and reach flushed_ only
  // through sync(), which runs on a flush or when the buffer is full.
  FlushedOnly() { setp(buffer_, buffer_ + sizeof buffer_); }
  const std::string& flushed() const { return flushed_; }

 protected:
  // The stream calls this when the buffer has no room left. Emptying it first makes room for c at
  // the start; an eof argument carries no character to store, and not_eof() turns it into a value
  // that does not read as failure.
  int overflow(int c) override {
    sync();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  // Resetting the put area moves pptr() back to the start; without that the next flush would
  // append the same text again. Returning 0 reports success, where -1 would make the stream set
  // badbit.
  int sync() override {
    flushed_.append(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  char buffer_[4096];
  std::string flushed_;
};

TEST(EventLog, WritesFrameAndEventFirstThenFieldsInTheOrderGiven) {
  std::ostringstream out;
  EventLog log(out);
  ASSERT_TRUE(log.enabled());
  log.emit(0, "scene_loaded", {{"index", 1}});
  log.emit(3, "pref_set", {{"value", 5}, {"key", "HighScore"}});
  log.emit(3, "steer", {{"state", -1}, {"stop", false}});
  // This frame is above the 32-bit range, so a narrower type anywhere on the way to the text would
  // change it.
  log.emit(9000000000, "quit");
  EXPECT_EQ(out.str(),
            "{\"frame\":0,\"event\":\"scene_loaded\",\"index\":1}\n"
            "{\"frame\":3,\"event\":\"pref_set\",\"value\":5,\"key\":\"HighScore\"}\n"
            "{\"frame\":3,\"event\":\"steer\",\"state\":-1,\"stop\":false}\n"
            "{\"frame\":9000000000,\"event\":\"quit\"}\n");
}

TEST(EventLog, KeepsEachEventOnOneLineWhateverItsText) {
  std::ostringstream out;
  EventLog log(out);
  log.emit(1, "log", {{"text", "two\nlines and a \"quote\""}});
  // Bytes that are not UTF-8 (a path from the system, say) must not lose the event.
  log.emit(2, "log", {{"text", std::string("bad \xff byte")}});
  // The invalid byte comes out as EF BF BD, the UTF-8 form of U+FFFD, and the text around it
  // stays. In both literals the space after the escape is needed to end it, since the b of "byte"
  // is a hex digit too.
  EXPECT_EQ(out.str(),
            "{\"frame\":1,\"event\":\"log\",\"text\":\"two\\nlines and a \\\"quote\\\"\"}\n"
            "{\"frame\":2,\"event\":\"log\",\"text\":\"bad \xEF\xBF\xBD byte\"}\n");
}

TEST(EventLog, PrintsNumbersTheSameWayEveryTime) {
  std::ostringstream out;
  EventLog log(out);
  // A whole double keeps its .0, so it still reads as a floating-point number. The float is
  // widened to double before printing, which brings out its own rounding: 0.10000000149011612. In
  // the nested object b stays ahead of a because ordered_json keeps insertion order.
  log.emit(0, "numbers",
           {{"tenth", 0.1},
            {"third", 1.0 / 3.0},
            {"whole", 2.0},
            {"big", 1e21},
            {"float", 0.1f},
            {"nested", {{"b", 1}, {"a", ordered_json::array({1, 2})}}}});
  EXPECT_EQ(out.str(),
            "{\"frame\":0,\"event\":\"numbers\",\"tenth\":0.1,\"third\":0.3333333333333333,"
            "\"whole\":2.0,\"big\":1e+21,\"float\":0.10000000149011612,"
            "\"nested\":{\"b\":1,\"a\":[1,2]}}\n");
}

TEST(EventLog, FlushesEveryLineSoACrashKeepsTheLog) {
  FlushedOnly sink;
  std::ostream out(&sink);
  EventLog log(out);
  log.emit(1, "quit");
  // The test never flushes, and 27 characters are far too few to fill the sink's buffer, so the
  // line is visible only if emit() flushed it.
  EXPECT_EQ(sink.flushed(), "{\"frame\":1,\"event\":\"quit\"}\n");
  log.emit(2, "quit");
  EXPECT_EQ(sink.flushed(), "{\"frame\":1,\"event\":\"quit\"}\n{\"frame\":2,\"event\":\"quit\"}\n");
}

TEST(EventLog, WithoutAStreamItIsDisabledAndIgnoresEvents) {
  EventLog log;
  EXPECT_FALSE(log.enabled());
  EXPECT_FALSE(log.failed());
  log.emit(0, "quit", {{"anything", 1}});
}

TEST(EventLog, OpensItsOwnFileAndStaysWithItWhenMoved) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "event_log_test.jsonl";
  {
    // Closing this stream at the end of the block puts the old text on disk before open() runs.
    // The final comparison has no trace of it, so open() must start the file afresh and not
    // append.
    std::ofstream old(path);
    old << "left over from an earlier run\n";
  }
  std::string error = "untouched";
  EventLog opened = EventLog::open(path, error);
  EXPECT_EQ(error, "untouched");
  ASSERT_TRUE(opened.enabled());
  opened.emit(0, "scene_loaded", {{"index", 0}});
  EventLog moved = std::move(opened);
  EXPECT_FALSE(opened.enabled());  // a moved-from log is disabled
  moved.emit(1, "quit");

  std::ifstream in(path);
  // The log is still open here, so the text is found only if emit() flushed it. The extra
  // parentheses around the first iterator keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "{\"frame\":0,\"event\":\"scene_loaded\",\"index\":0}\n"
            "{\"frame\":1,\"event\":\"quit\"}\n");
  std::filesystem::remove(path);
}

TEST(EventLog, AFileThatCannotBeOpenedLeavesItDisabledAndSaysWhy) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "no-such-folder" / "events.jsonl";
  std::string error;
  EventLog log = EventLog::open(path, error);
  EXPECT_FALSE(log.enabled());
  // The missing folder is what makes opening fail, so open() must not create it. The message joins
  // the path, a fixed phrase and the system's text for the error.
  EXPECT_EQ(error, path.string() + ": cannot write: No such file or directory");
}

TEST(EventLog, ReportsAStreamThatStoppedTakingWrites) {
  std::ostringstream out;
  EventLog log(out);
  EXPECT_FALSE(log.failed());
  // With badbit set, writes to the stream fail until it is cleared, and failed() must show that
  // after the emit.
  out.setstate(std::ios::badbit);
  log.emit(0, "quit");
  EXPECT_TRUE(log.failed());
}

// Lines of one event each, for short expectations: {"frame":F,"event":"E"}.
std::string lines(std::initializer_list<std::pair<int, const char*>> events) {
  std::string out;
  for (const auto& [frame, event] : events) {
    out += "{\"frame\":" + std::to_string(frame) + ",\"event\":\"" + event + "\"}\n";
  }
  return out;
}

TEST(EventLog, APlaceKeptHoldsBackTheLinesAfterItUntilItIsGivenUp) {
  FlushedOnly sink;
  std::ostream out(&sink);
  EventLog log(out);
  log.emit(1, "before");
  const EventLog::Place place = log.keep_place(1);
  log.emit(1, "after");
  log.emit(2, "next frame");
  EXPECT_TRUE(log.holding());
  EXPECT_EQ(sink.flushed(), lines({{1, "before"}})) << "nothing behind the place is written yet";

  // No frame is passed here: both lines carry the 1 given to keep_place(), although frame 2 has
  // been logged by now. They wait too, even with nothing held ahead of them, until the place is
  // given up.
  log.emit_into(place, "late");
  log.emit_into(place, "later");
  EXPECT_EQ(sink.flushed(), lines({{1, "before"}}));
  log.give_up(place);
  // The late lines read as if they had come at once, dated with the place's frame.
  EXPECT_EQ(sink.flushed(),
            lines({{1, "before"}, {1, "late"}, {1, "later"}, {1, "after"}, {2, "next frame"}}));
  EXPECT_FALSE(log.holding());
  log.emit(3, "free");
  // Each of these lines has a single opening brace, so rfind lands on the start of the last one.
  EXPECT_EQ(sink.flushed().substr(sink.flushed().rfind('{')), lines({{3, "free"}}));
}

TEST(EventLog, PlacesFlowOutInTheOrderKeptWhateverTheOrderGivenUp) {
  struct Case {
    const char* name;
    // Which place is given up at each step, and how many places are written through after it.
    std::vector<int> given_up;
    std::vector<int> through;
  };
  // In the middle-first case, giving up place 1 writes nothing because place 0 still blocks it.
  // Giving up 0 then lets both through, with the lines behind them, as far as place 2, so the
  // counts run 0, 2, 3.
  const std::vector<Case> cases = {
      {"in order", {0, 1, 2}, {1, 2, 3}},
      {"the last first", {2, 1, 0}, {0, 0, 3}},
      {"the middle first", {1, 0, 2}, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    EventLog log(out);
    std::vector<EventLog::Place> places;
    for (int i = 0; i < 3; ++i) {
      places.push_back(log.keep_place(10 + i));
      log.emit(10 + i, "between");
    }
    for (std::size_t step = 0; step < c.given_up.size(); ++step) {
      const int i = c.given_up[step];
      // The second place stays empty: giving it up lets the lines behind it through alone.
      if (i != 1) {
        log.emit_into(places[i], "filled");
      }
      log.give_up(places[i]);
      std::string expected;
      for (int k = 0; k < c.through[step]; ++k) {
        // Place 1 adds no line of its own. With two places through, the text is filled 10, between
        // 10, between 11.
        expected += (k != 1 ? lines({{10 + k, "filled"}}) : "") + lines({{10 + k, "between"}});
      }
      EXPECT_EQ(out.str(), expected) << "after giving up place " << i;
    }
    EXPECT_FALSE(log.holding());
  }
}

// Callers can keep, fill and give up a place without asking enabled() first: they get 0, and the
// later calls accept it and do nothing.
TEST(EventLog, ADisabledLogKeepsNoPlace) {
  EventLog log;
  EXPECT_EQ(log.keep_place(1), 0u);
  log.emit_into(0, "ignored");
  log.give_up(0);
  EXPECT_FALSE(log.holding());
}

}  // namespace
}  // namespace engine
