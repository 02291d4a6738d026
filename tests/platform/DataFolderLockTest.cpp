/*
 * Takes the same lock file several times over, from one process and from a forked child, and
 * checks who gets it, what text it leaves and which holder it names. Each test works in a new
 * temporary folder made in SetUp and removed in TearDown. A lock object lets go when it is
 * destroyed, so the inner blocks and the temporaries in these tests decide when the next acquire
 * can succeed.
 */
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace po {
namespace {

namespace fs = std::filesystem;
using State = DataFolderLock::State;

class DataFolderLockTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a mutable
    // string and is copied to dir_ only afterwards.
    std::string pattern = (fs::path(testing::TempDir()) / "po-lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    lock_file_ = dir_ / "pumpkin-orbit.lock";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened also reads as an empty string, so an empty result does not prove
  // that the file exists.
  std::string lock_text() const {
    std::ifstream in(lock_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  fs::path lock_file_;
};

TEST_F(DataFolderLockTest, OneHolderAtATimeAndTheNextOnceItLetsGo) {
  {
    const DataFolderLock first = DataFolderLock::acquire(lock_file_);
    ASSERT_EQ(first.state(), State::kHeld) << first.error();
    EXPECT_EQ(lock_text(), std::to_string(::getpid()) + "\n");
    // A second open of the file is a second holder, as another process would be.
    const DataFolderLock second = DataFolderLock::acquire(lock_file_);
    EXPECT_EQ(second.state(), State::kInUse);
    EXPECT_EQ(second.holder(), ::getpid());
  }
  // Both locks ended with the block; letting go empties the file but need not delete it.
  EXPECT_EQ(lock_text(), "");
  const DataFolderLock again = DataFolderLock::acquire(lock_file_);
  EXPECT_EQ(again.state(), State::kHeld);
}

TEST_F(DataFolderLockTest, AMovedLockKeepsHoldingAndLetsGoOnce) {
  // The optional lets the test pick the moment of release with reset(), after the moved-from
  // object has already been destroyed at the end of the block.
  std::optional<DataFolderLock> kept;
  {
    DataFolderLock first = DataFolderLock::acquire(lock_file_);
    kept.emplace(std::move(first));
  }
  EXPECT_EQ(DataFolderLock::acquire(lock_file_).state(), State::kInUse);
  kept.reset();
  EXPECT_EQ(DataFolderLock::acquire(lock_file_).state(), State::kHeld);
}

TEST_F(DataFolderLockTest, AHolderThatDiesLetsGoWithoutCleaningUp) {
  // The child writes its byte only after acquire has returned, so the parent's blocking read keeps
  // it from racing the child to the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Leaked on purpose: only the kernel lets go of it.
    new DataFolderLock(DataFolderLock::acquire(lock_file_));
    const char byte = 'x';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const DataFolderLock while_alive = DataFolderLock::acquire(lock_file_);
  EXPECT_EQ(while_alive.state(), State::kInUse);
  EXPECT_EQ(while_alive.holder(), child);

  ::kill(child, SIGKILL);
  // SIGKILL takes effect asynchronously. Waiting for the child makes sure that its descriptors are
  // closed, and the lock with them, before the next acquire.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The dead holder's id is still in the file; it means nothing once the lock is free.
  EXPECT_EQ(lock_text(), std::to_string(child) + "\n");
  const DataFolderLock after = DataFolderLock::acquire(lock_file_);
  EXPECT_EQ(after.state(), State::kHeld);
  EXPECT_EQ(lock_text(), std::to_string(::getpid()) + "\n");
}

TEST_F(DataFolderLockTest, ALockFileThatCannotBeMadeSaysWhy) {
  const DataFolderLock missing = DataFolderLock::acquire(dir_ / "no-such-folder" / "x.lock");
  EXPECT_EQ(missing.state(), State::kUnavailable);
  EXPECT_EQ(missing.error(), "No such file or directory");
  // A symlink in the lock's place is not followed to wherever it points.
  fs::create_symlink(dir_ / "elsewhere", lock_file_);
  const DataFolderLock linked = DataFolderLock::acquire(lock_file_);
  EXPECT_EQ(linked.state(), State::kUnavailable);
  // Opening through the link with creation allowed would have made this target, so its absence
  // shows the link was not followed.
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

TEST_F(DataFolderLockTest, AnUnreadableHolderIdIsLeftOut) {
  const DataFolderLock first = DataFolderLock::acquire(lock_file_);
  ASSERT_EQ(first.state(), State::kHeld);
  // Truncating keeps the same file, so the first lock still covers it; the temporary stream is
  // flushed and closed by the end of the statement.
  std::ofstream(lock_file_, std::ios::trunc) << "not a number\n";
  const DataFolderLock second = DataFolderLock::acquire(lock_file_);
  EXPECT_EQ(second.state(), State::kInUse);
  EXPECT_EQ(second.holder(), std::nullopt);
}

}  // namespace
}  // namespace po
