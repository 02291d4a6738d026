/*
 * Writes lines through the log and compares three outputs: the captured stderr, the lines handed
 * to the tap and the bytes in the file. Only the file's copy carries a time stamp, taken from a
 * clock that the test injects, so whole files can be compared exactly. Stderr is captured before
 * each log is built, because a failed open is reported there too. The later tests cover file
 * permissions, the size cap with its single kept copy, and a file that cannot be opened.
 */
#include "platform/FileDebugLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ScratchDirectory.h"

namespace po {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// test::fixed_utc_now() as the file stamps it.
constexpr char kStamp[] = "2026-12-22T22:30:00Z ";

// Leaves max_bytes at its default; the test of the size cap builds its own Def.
FileDebugLog::Def def_at(const std::filesystem::path& path) {
  return {.path = path, .utc_now = test::fixed_utc_now};
}

TEST(FileDebugLog, EachLineGoesToStderrAndTheTapAsItIsAndToTheEndOfTheFileStamped) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  // Earlier content must survive, which shows that opening the log appends and does not truncate.
  test::write_bytes(path, "from the last launch\n");
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  {
    // The tap copies each view into a string, so the later check does not depend on how long the
    // viewed text lives.
    FileDebugLog log(def_at(path), [&](std::string_view line) { tapped.emplace_back(line); });
    EXPECT_TRUE(log.has_file());
    log.write("Sign in failed");
    log.write("");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sign in failed\n\n");
  EXPECT_EQ(test::read_bytes(path), "from the last launch\n" + std::string(kStamp) +
                                        "Sign in failed\n" + std::string(kStamp) + "\n");
  EXPECT_THAT(tapped, ElementsAre("Sign in failed", ""));
}

TEST(FileDebugLog, TheStampIsTheInjectedClocksTimeOfEachLine) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  std::chrono::system_clock::time_point now = test::fixed_utc_now();

  testing::internal::CaptureStderr();
  // The clock captures `now` by reference, so moving it between writes changes the next stamp
  // without reopening the log.
  FileDebugLog log({.path = path, .utc_now = [&now] { return now; }});
  log.write("first");
  // Ten days after 22 December is 1 January, so the second stamp has to roll over the day, the
  // month and the year as well as the seconds.
  now += std::chrono::hours(24 * 10) + std::chrono::seconds(59);
  log.write("second");
  testing::internal::GetCapturedStderr();

  EXPECT_EQ(test::read_bytes(path),
            "2026-12-22T22:30:00Z first\n"
            "2027-01-01T22:30:59Z second\n");
}

TEST(FileDebugLog, ANewFileIsPrivateAndATapSetLaterHearsOnlyLaterLines) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  FileDebugLog log(def_at(path));
  log.write("before the event log");
  log.set_tap([&](std::string_view line) { tapped.emplace_back(line); });
  log.write("after the event log");
  testing::internal::GetCapturedStderr();

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask strips the file type bits from st_mode and leaves the permissions: read and write for
  // the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(test::read_bytes(path),
            std::string(kStamp) + "before the event log\n" + kStamp + "after the event log\n");
  EXPECT_THAT(tapped, ElementsAre("after the event log"));
}

TEST(FileDebugLog, AFullFileIsKeptAsTheOneCopyAndAFreshFileTakesTheNextLine) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  const auto kept = dir.path() / "game.log.1";
  // This older copy has to be replaced at the first changeover, not appended to or moved on to
  // another name.
  test::write_bytes(kept, "a copy kept two launches ago\n");
  auto stamped = [](const std::string& text) { return kStamp + text + "\n"; };

  // Each stamped line takes 26 bytes: three fit in 80, a fourth does not.
  testing::internal::CaptureStderr();
  // A stamp with its space is 21 bytes, plus 4 for the word and 1 for the newline. Three lines
  // make 78 bytes; the fourth would make 104, so the file becomes the kept copy first.
  FileDebugLog log({.path = path, .utc_now = test::fixed_utc_now, .max_bytes = 80});
  for (const char* word : {"one.", "two.", "thr.", "fou."}) {
    log.write(word);
  }
  EXPECT_EQ(test::read_bytes(kept), stamped("one.") + stamped("two.") + stamped("thr."));
  EXPECT_EQ(test::read_bytes(path), stamped("fou."));

  // A line longer than the cap still goes whole into a file of its own.
  const std::string long_line(200, 'L');
  // At 222 bytes this line passes the cap alone. It pushes "fou." into the kept copy, and then
  // "end." pushes the long line there in turn, replacing "fou.".
  log.write(long_line);
  log.write("end.");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::read_bytes(kept), stamped(long_line));
  EXPECT_EQ(test::read_bytes(path), stamped("end."));
}

TEST(FileDebugLog, WithoutItsFileItSaysSoOnceAndKeepsLoggingToStderrAndTheTap) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "missing_folder" / "game.log";
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  FileDebugLog log(def_at(path), [&](std::string_view line) { tapped.emplace_back(line); });
  log.write("Ad failed to load");
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(log.has_file());
  EXPECT_THAT(err, HasSubstr("Could not open log file " + path.string()));
  // The leading newline shows that the notice about the file ends its own line before the logged
  // text starts.
  EXPECT_THAT(err, HasSubstr("\nAd failed to load\n"));
  // The notice about the missing file goes to stderr but not to the tap.
  EXPECT_THAT(tapped, ElementsAre("Ad failed to load"));
}

}  // namespace
}  // namespace po
