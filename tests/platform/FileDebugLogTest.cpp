#include "platform/FileDebugLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/ScratchDirectory.h"

namespace po {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(FileDebugLog, EachLineGoesToStderrTheEndOfTheFileAndTheTap) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  test::write_bytes(path, "from the last launch\n");
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  {
    FileDebugLog log(path, [&](std::string_view line) { tapped.emplace_back(line); });
    EXPECT_TRUE(log.has_file());
    log.write("Sign in failed");
    log.write("");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sign in failed\n\n");
  EXPECT_EQ(test::read_bytes(path), "from the last launch\nSign in failed\n\n");
  EXPECT_THAT(tapped, ElementsAre("Sign in failed", ""));
}

TEST(FileDebugLog, ANewFileIsPrivateAndATapSetLaterHearsOnlyLaterLines) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "game.log";
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  FileDebugLog log(path);
  log.write("before the event log");
  log.set_tap([&](std::string_view line) { tapped.emplace_back(line); });
  log.write("after the event log");
  testing::internal::GetCapturedStderr();

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(test::read_bytes(path), "before the event log\nafter the event log\n");
  EXPECT_THAT(tapped, ElementsAre("after the event log"));
}

TEST(FileDebugLog, WithoutItsFileItSaysSoOnceAndKeepsLoggingToStderrAndTheTap) {
  test::ScratchDirectory dir;
  const auto path = dir.path() / "missing_folder" / "game.log";
  std::vector<std::string> tapped;

  testing::internal::CaptureStderr();
  FileDebugLog log(path, [&](std::string_view line) { tapped.emplace_back(line); });
  log.write("Ad failed to load");
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(log.has_file());
  EXPECT_THAT(err, HasSubstr("Could not open log file " + path.string()));
  EXPECT_THAT(err, HasSubstr("\nAd failed to load\n"));
  EXPECT_THAT(tapped, ElementsAre("Ad failed to load"));
}

}  // namespace
}  // namespace po
