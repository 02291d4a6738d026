// Launches of the real binary that must be refused, or must end in a failure, with one clear
// line and without touching the player's progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DataFolderLock.h"

namespace {

namespace fs = std::filesystem;

// These tests run the real binary through the shell and compare its exit code, standard output and
// standard error with what is expected. A test calls headless() or launch(), which quotes the
// arguments, waits for the game to end and returns a Launch with the captured text. Exit code 2 is
// expected for a command line or script that is refused, 1 for a folder already in use or an
// output that failed, and 0 for success. Where existing progress matters, a good run creates it
// first and its bytes are compared again after the refused launch.
struct Launch {
  int exit_code = -1;
  std::string out;
  std::string err;

  // The lines the game itself says (debug-log lines go to stderr too, unprefixed).
  std::vector<std::string> said() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
      // Three shapes count: the program's own prefix, a script error such as "script.txt:1: ...",
      // and an error about a device used as the script. Anything else is dropped, so tests that
      // compare said() are not upset by debug-log lines.
      if (line.starts_with("pumpkin-orbit: ") || line.find(".txt:") != std::string::npos ||
          line.starts_with("/dev/"))
        lines.push_back(line);
    }
    return lines;
  }
};

// A file that is missing or cannot be opened reads as an empty string, not as an error. The wait
// for the lock file relies on this while the first copy has yet to create it.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Inside single quotes the shell takes everything literally except the single quote itself, so
// that one closes the quotes, adds an escaped quote and opens them again: a'b becomes 'a'\''b'.
std::string shell_quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky, so 01777 compares whole. If stat fails, the test is marked failed and the zeroed struct
// gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Each test gets its own temporary folder. `data_` is only a path inside it and is not created
// here, so tests can check whether the game made the folder and with which mode.
class LaunchRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/po-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a launched game reads it.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }

  // Runs the game with `arguments` (and `environment`, as NAME=value words, before it).
  Launch launch(const std::vector<std::string>& arguments, const std::string& environment = "") {
    // `environment` goes in unquoted, because the shell would not treat a quoted NAME=value word
    // as an assignment. Callers must quote the values themselves.
    std::string command = environment + " " + shell_quoted(PO_GAME_BINARY);
    for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
    // Both capture files are truncated by the next launch, which is why their text is copied into
    // the result.
    command += " >" + shell_quoted((dir_ / "stdout.txt").string()) + " 2>" +
               shell_quoted((dir_ / "stderr.txt").string());
    Launch result;
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which matches none of the codes the tests
    // expect.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(dir_ / "stdout.txt");
    result.err = read_file(dir_ / "stderr.txt");
    return result;
  }

  // A short headless run on `data_` that stores something, so there is progress to protect.
  Launch headless(std::vector<std::string> extra, const std::string& script = "60 quit\n") {
    // The script is always written to the same script.txt, replacing the last one, so a test can
    // work out the path for an expected message before the launch.
    std::vector<std::string> arguments = {"--headless", "--data-dir", data_.string(), "--input",
                                          write("script.txt", script).string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return launch(arguments);
  }

  fs::path dir_;
  fs::path data_;
};

TEST_F(LaunchRefusal, ASecondCopyOnTheSameDataFolderSaysSoAndTouchesNothing) {
  ASSERT_EQ(headless({}).exit_code, 0);
  const std::string prefs = read_file(data_ / "prefs.sqlite3");
  const std::string services = read_file(data_ / "services.sqlite3");
  const auto written = fs::last_write_time(data_ / "prefs.sqlite3");
  ASSERT_FALSE(prefs.empty());

  // The test process itself plays the running copy, so the message below must name this process's
  // id. The lock stays in a local variable so that it lives through the second launch.
  const po::DataFolderLock running = po::DataFolderLock::acquire(data_ / "pumpkin-orbit.lock");
  ASSERT_EQ(running.state(), po::DataFolderLock::State::kHeld);
  const Launch second = headless({"--events", (dir_ / "second.jsonl").string()});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.err, "pumpkin-orbit: the game is already running with the data folder " +
                            data_.string() + " (process " + std::to_string(::getpid()) +
                            "); close it first\n");
  EXPECT_EQ(read_file(data_ / "prefs.sqlite3"), prefs);
  EXPECT_EQ(read_file(data_ / "services.sqlite3"), services);
  EXPECT_EQ(fs::last_write_time(data_ / "prefs.sqlite3"), written);
  // In write-ahead mode SQLite puts a -wal file beside a database in use, so one left here would
  // betray that the second copy had opened the store.
  EXPECT_FALSE(fs::exists(data_ / "prefs.sqlite3-wal"));
  // Not even its own output was begun.
  EXPECT_FALSE(fs::exists(dir_ / "second.jsonl"));
}

TEST_F(LaunchRefusal, ARunningGameHoldsItsFolderUntilItDiesHoweverItDies) {
  // The first copy runs headless for far longer than the test lasts.
  const std::string binary = PO_GAME_BINARY;
  const std::string data = data_.string();
  // The array borrows the characters of `binary` and `data`, so both strings must outlive the
  // spawn. launch() would not do here: it waits for the game to end and does not give its process
  // id.
  const char* argv[] = {binary.c_str(), "--headless", "--frames", "1000000000",
                        "--data-dir",   data.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t first = 0;
  ASSERT_EQ(posix_spawn(&first, binary.c_str(), &files, nullptr, const_cast<char**>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&files);
  // However the test ends, the first copy does not outlive it.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      // Zero means the process has already been waited for. Without this check, kill(0, ...) would
      // signal the test's whole process group.
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaper{first};
  // It has the folder once its id is in the lock file.
  const std::string id = std::to_string(first) + "\n";
  // Waits at most 3000 times 10 ms, about 30 s. Comparing the whole text, newline included, keeps
  // a half-written id from passing.
  for (int i = 0; i < 3000 && read_file(data_ / "pumpkin-orbit.lock") != id; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(read_file(data_ / "pumpkin-orbit.lock"), id);

  const Launch second = headless({});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.err, "pumpkin-orbit: the game is already running with the data folder " + data +
                            " (process " + std::to_string(first) + "); close it first\n");

  // Killed outright, it cleans nothing up; the system lets go of the lock all the same.
  ::kill(first, SIGKILL);
  // kill only sends the signal. Waiting here makes sure the process is gone, and its lock with it,
  // before the third launch tries the folder.
  ASSERT_EQ(::waitpid(first, nullptr, 0), first);
  reaper.pid = 0;
  const Launch third = headless({});
  EXPECT_EQ(third.exit_code, 0) << third.err;
}

TEST_F(LaunchRefusal, AnOutputOnTheGamesOwnFilesIsRefusedBeforeAnythingOpens) {
  ASSERT_EQ(headless({}).exit_code, 0);
  const std::string prefs = read_file(data_ / "prefs.sqlite3");
  // One link stands for the folder and one for the store file, so a guard that compared only the
  // spelling of paths would miss both.
  fs::create_symlink(data_, dir_ / "data-link");
  fs::create_symlink(data_ / "prefs.sqlite3", dir_ / "innocent.jsonl");
  struct Case {
    std::vector<std::string> flags;
    std::string said;
  };
  const std::string store = (data_ / "prefs.sqlite3").string();
  // `said` holds the middle of the message; the loop adds the prefix and the ending. In "5:" plus
  // a path, the 5 is the frame, and the message quotes the path alone. The test never creates the
  // conf folder, so that case must be refused without the target existing.
  const std::vector<Case> cases = {
      {{"--events", store}, "--events \"" + store + "\" is the game's own file prefs.sqlite3"},
      {{"--screenshot", "5:" + store},
       "--screenshot \"" + store + "\" is the game's own file prefs.sqlite3"},
      {{"--events", (dir_ / "innocent.jsonl").string()},
       "--events \"" + (dir_ / "innocent.jsonl").string() +
           "\" is the game's own file prefs.sqlite3"},
      {{"--screenshot", "5:" + (dir_ / "data-link" / "services.sqlite3-wal").string()},
       "--screenshot \"" + (dir_ / "data-link" / "services.sqlite3-wal").string() +
           "\" is the game's own file services.sqlite3-wal"},
      {{"--events", (data_ / "pumpkin-orbit.log.1").string()},
       "--events \"" + (data_ / "pumpkin-orbit.log.1").string() +
           "\" is the game's own file pumpkin-orbit.log.1"},
      // A headless run keeps its settings in the data folder, or where --config-dir says.
      {{"--events", (data_ / "settings.toml").string()},
       "--events \"" + (data_ / "settings.toml").string() +
           "\" is the game's own file settings.toml"},
      {{"--config-dir", (dir_ / "conf").string(), "--screenshot",
        "5:" + (dir_ / "conf" / "settings.toml.new-1").string()},
       "--screenshot \"" + (dir_ / "conf" / "settings.toml.new-1").string() +
           "\" is the game's own file settings.toml.new-1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.flags.front() + " " + test.flags.back());
    const Launch refused = headless(test.flags);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.err, "pumpkin-orbit: " + test.said + "; give another path\n");
    EXPECT_EQ(read_file(data_ / "prefs.sqlite3"), prefs);
  }
}

TEST_F(LaunchRefusal, ClocksTheGameCannotHoldAreRefusedWithTheirLine) {
  struct Case {
    std::vector<std::string> flags;
    std::string script;
    std::string said;
  };
  const std::string script = (dir_ / "script.txt").string();
  // The limit of 120968640 minutes is the whole range from 1970 to the end of 2199: 230 years with
  // 56 leap days are 84006 days, times 1440. In the last case, 23:00:00 plus 61 minutes is
  // 00:01:00 on the next day, past the latest time allowed.
  const std::vector<Case> cases = {
      {{"--now", "9999-12-31T23:00:00Z"},
       "60 quit\n",
       "pumpkin-orbit: --now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
       "\"9999-12-31T23:00:00Z\""},
      {{},
       "now 1600-01-01T00:00:00Z\n60 quit\n",
       script + ":1: now must be from 1970-01-01T00:00:00Z to 2199-12-31T23:59:59Z, got "
                "\"1600-01-01T00:00:00Z\""},
      {{},
       "5 clock 99999999999999999999\n60 quit\n",
       script +
           ":1: clock jumps may add up to at most 120968640 minutes (the clock's whole range), "
           "got \"99999999999999999999\""},
      // Each part fits; the command line's start and the script's jump together do not.
      {{"--now", "2199-12-31T23:00:00Z"},
       "10 clock 61\n60 quit\n",
       script +
           ":1: the clock jump on frame 10 takes the wall clock past 2199-12-31T23:59:59Z, the "
           "latest it can read (the run starts at 2199-12-31T23:00:00Z)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    const Launch refused = headless(test.flags, test.script);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.err, test.said + "\n");
    EXPECT_FALSE(fs::exists(data_)) << "a refused launch made the data folder";
  }
  // Game time that runs past the end stops the clock there, and nothing overflows.
  const Launch late = headless({"--now", "2199-12-31T23:59:58Z"}, "600 quit\n");
  EXPECT_EQ(late.exit_code, 0) << late.err;
  // "runtime error" is the wording of the undefined behaviour sanitizer, which by default reports
  // and carries on, so the exit code alone would not show an overflow.
  EXPECT_EQ(late.err.find("runtime error"), std::string::npos) << late.err;
}

TEST_F(LaunchRefusal, AScriptReadFromADeviceIsRefusedOnItsFirstLine) {
  // /dev/zero never yields a newline or an end, so reading a line without a length limit would not
  // finish. launch() is used because headless() would add a script of its own.
  const Launch zeros = launch({"--headless", "--data-dir", data_.string(), "--input", "/dev/zero"});
  EXPECT_EQ(zeros.exit_code, 2);
  EXPECT_EQ(zeros.err,
            "/dev/zero:1: the line is longer than 4096 bytes, the longest a script line may "
            "be\n");
}

TEST_F(LaunchRefusal, AScreenshotNotWrittenOrNeverReachedFailsTheRun) {
  const std::string good = (dir_ / "good.png").string();
  // /dev/full opens normally and fails each write with "No space left on device", so the failure
  // comes at the save, not at the open.
  const Launch full = headless({"--screenshot", "5:/dev/full", "--screenshot", "6:" + good});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.said(), std::vector<std::string>{"pumpkin-orbit: cannot save the screenshot of "
                                                  "frame 5: cannot write '/dev/full': No space "
                                                  "left on device"});
  // The other pictures are still taken.
  EXPECT_GT(fs::file_size(good), 1000u);

  // The default script quits on frame 60, which makes 61 the first frame out of reach.
  const Launch late = headless({"--screenshot", "61:" + (dir_ / "late.png").string()});
  EXPECT_EQ(late.exit_code, 1);
  EXPECT_EQ(late.said(),
            std::vector<std::string>{"pumpkin-orbit: no screenshot of frame 61 for " +
                                     (dir_ / "late.png").string() + ": the run ended on frame 60"});
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));

  // A refused script still outranks an output that failed with it.
  const Launch refused =
      headless({"--screenshot", "500:" + (dir_ / "never.png").string(), "--events", "/dev/full"},
               "5 press NoSuchButton\n60 quit\n");
  // The unknown button, the unreached frame 500 and the full device all go wrong in one run. The
  // script's 2 must win over the 1 of a failed output, and three lines must still be said.
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.said().size(), 3u) << refused.err;

  const Launch missing_folder =
      headless({"--screenshot", "5:" + (dir_ / "no-such-folder" / "a.png").string()});
  // A missing folder counts as an output that failed, hence 1 and not the 2 of a refused command
  // line.
  EXPECT_EQ(missing_folder.exit_code, 1);
  EXPECT_EQ(missing_folder.said().size(), 1u) << missing_folder.err;
}

TEST_F(LaunchRefusal, TheDataFolderKeepsItsModeAndANewOneIsPrivate) {
  // The mode is set by a separate chmod, since the umask would take bits away from a mode given at
  // creation.
  fs::create_directory(data_);
  ::chmod(data_.c_str(), 01777);
  ASSERT_EQ(headless({}).exit_code, 0);
  EXPECT_EQ(mode_of(data_), 01777u);

  // headless() reads `data_` at each call, so changing it moves the next run. Both levels are
  // missing, and both must come out private.
  data_ = dir_ / "made" / "here";
  ASSERT_EQ(headless({}).exit_code, 0);
  EXPECT_EQ(mode_of(dir_ / "made"), 0700u);
  EXPECT_EQ(mode_of(data_), 0700u);
}

TEST_F(LaunchRefusal, WithoutDataDirTheLogGoesToTheXdgStateFolder) {
  // Both variables point into the test's folder, which keeps the run away from the user's real
  // files. launch() is called directly because headless() would pass --data-dir.
  const std::string environment = "XDG_DATA_HOME=" + shell_quoted((dir_ / "share").string()) +
                                  " XDG_STATE_HOME=" + shell_quoted((dir_ / "state").string());
  const Launch run =
      launch({"--headless", "--input", write("script.txt", "60 quit\n").string()}, environment);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "share" / "pumpkin-orbit" / "prefs.sqlite3"));
  EXPECT_FALSE(fs::exists(dir_ / "share" / "pumpkin-orbit" / "pumpkin-orbit.log"));
  EXPECT_FALSE(read_file(dir_ / "state" / "pumpkin-orbit" / "pumpkin-orbit.log").empty());
  EXPECT_EQ(mode_of(dir_ / "state"), 0700u);
  EXPECT_EQ(mode_of(dir_ / "state" / "pumpkin-orbit"), 0700u);

  // The own-file guard knows where the log went.
  const std::string log = (dir_ / "state" / "pumpkin-orbit" / "pumpkin-orbit.log").string();
  // The same environment must be given again, as it decides where the log lives and so which path
  // is refused.
  const Launch refused = launch(
      {"--headless", "--input", (dir_ / "script.txt").string(), "--events", log}, environment);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "pumpkin-orbit: --events \"" + log +
                             "\" is the game's own file pumpkin-orbit.log; give another path\n");
}

TEST_F(LaunchRefusal, HelpAndVersionAnswerWhateverElseTheCommandLineSays) {
  // The other argument in this launch, and the unknown option in the next, must not turn the
  // answer into an error.
  const Launch help = launch({"--help", "--frames", "0"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: pumpkin-orbit")) << help.out;
  EXPECT_EQ(help.err, "");

  const Launch version = launch({"--bogus", "-V"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("pumpkin-orbit ")) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (C) 2026 the Pumpkin Orbit developers. License: MIT.\n"),
            std::string::npos)
      << version.out;

  // After "--" the word is a plain argument and no longer an option, so it is refused instead of
  // printing the help.
  const Launch after_dashes = launch({"--headless", "--", "--help"});
  EXPECT_EQ(after_dashes.exit_code, 2);
  EXPECT_EQ(after_dashes.err,
            "pumpkin-orbit: unexpected argument \"--help\" after \"--\" (see --help)\n");
}

}  // namespace
