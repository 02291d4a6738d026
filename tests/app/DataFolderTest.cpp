/*
 * Checks how the game makes its private folders and which output paths it refuses, using real
 * folders, symlinks and hard links under a fresh temporary root. Two tests drive
 * make_private_folder and compare permission bits and error texts. Two more tables and a set of
 * links ask own_file_at which of the game's files a path lands on. The last tests go through
 * refuse_own_file_outputs, which turns such a hit into a message naming the command-line option.
 * The umask and the working folder belong to the whole process, so a test that changes them puts
 * them back.
 */
#include "app/DataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace po {
namespace {

namespace fs = std::filesystem;

// Gives a test its own root_ holding an empty data folder, so files left by one test cannot change
// what another sees.
class DataFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and root_ may
    // be taken from pattern only after the call.
    std::string pattern = (fs::path(testing::TempDir()) / "po-data-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_ = root_ / "data";
    fs::create_directory(data_);
  }
  // The iterator yields a folder before it descends into it, so the chmod restores access in time
  // for the next step. symlink_status keeps the chmod off folders reached through a link, such as
  // data-link.
  void TearDown() override {
    // A test may leave a folder without write or search permission behind.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (fs::is_directory(entry.symlink_status()))
        ::chmod(entry.path().c_str(), 0700);
    fs::remove_all(root_);
  }

  // The mask 07777 drops the file type but keeps the sticky bit: with 0777 a shared folder of mode
  // 01777 would read as 0777 and losing the bit would go unnoticed. If stat fails, the zeroed
  // struct gives mode 0 after the failure is recorded.
  static mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // The temporary stream is destroyed at the end of the statement, so the file exists and is
  // closed when this returns, ready to be linked to.
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_;
  fs::path data_;
};

TEST_F(DataFolderTest, OnlyTheFoldersTheGameMakesBecomePrivate) {
  // Under umask 022 a folder made with the usual 0777 comes out as 0755, so an expected 0700 shows
  // that the mode was really restricted.
  const mode_t old_umask = ::umask(022);
  const fs::path shared = root_ / "shared";
  const fs::path read_only = root_ / "read-only";
  // create_directory is subject to the umask, chmod is not. That is why the starting modes are set
  // in a second step.
  fs::create_directory(shared);
  fs::create_directory(read_only);
  ::chmod(shared.c_str(), 01777);
  ::chmod(read_only.c_str(), 0500);
  ::chmod(root_.c_str(), 0755);

  struct Case {
    fs::path dir;
    mode_t expected;
  };
  // The order matters. The deepest path comes first and creates the whole chain; the two cases
  // after it then find existing folders, whose modes show how the intermediate ones were made. The
  // last two likewise look at parents after something was made below them.
  const Case cases[] = {
      // Existing folders keep their mode: the sticky bit stays, read-only stays read-only.
      {shared, 01777},
      {read_only, 0500},
      // Each folder made, down a missing chain, is the user's alone despite the umask.
      {root_ / "new" / "deeper" / "pumpkin-orbit", 0700},
      {root_ / "new" / "deeper", 0700},
      {root_ / "new", 0700},
      // Made inside a shared folder: the shared folder itself is left as it was.
      {shared / "mine", 0700},
      {shared, 01777},
      {root_, 0755},
  };
  for (const Case& test : cases) {
    std::string error;
    EXPECT_TRUE(make_private_folder(test.dir, error)) << error;
    EXPECT_EQ(mode_of(test.dir), test.expected) << test.dir;
  }
  // A trailing slash and a relative path name the same folders.
  const fs::path here = fs::current_path();
  // The relative path below is resolved against the working folder. It must be restored before the
  // test ends, because TearDown deletes root_ and later tests would be left in a folder that is
  // gone.
  fs::current_path(root_);
  std::string error;
  EXPECT_TRUE(make_private_folder("relative/made/", error)) << error;
  EXPECT_EQ(mode_of(root_ / "relative"), 0700u);
  EXPECT_EQ(mode_of(root_ / "relative" / "made"), 0700u);
  fs::current_path(here);
  ::umask(old_umask);
}

// A file at the path itself gives the text "not a folder", while a file in the middle of the path
// gives the system's "Not a directory". Both messages name the requested path, not the file that
// blocks it. The second call reuses error, so the text must be replaced rather than appended.
TEST_F(DataFolderTest, AFileInTheWayIsNotAFolder) {
  touch(root_ / "file");
  std::string error;
  EXPECT_FALSE(make_private_folder(root_ / "file", error));
  EXPECT_EQ(error, "cannot use the folder " + (root_ / "file").string() + ": not a folder");
  EXPECT_FALSE(make_private_folder(root_ / "file" / "below", error));
  EXPECT_EQ(error,
            "cannot use the folder " + (root_ / "file" / "below").string() + ": Not a directory");
}

TEST_F(DataFolderTest, NamesTheGamesOwnFilesInTheDataAndLogFolders) {
  const fs::path logs = root_ / "state";
  fs::create_directory(logs);
  struct Case {
    fs::path output;
    // The bare name of the game's file, or nullopt when the path is free to write.
    std::optional<std::string> own;
  };
  // A name counts only in the right folder and only as a whole: "prefs.sqlite3-wal" is taken,
  // "prefs.sqlite3-walrus" is not, though after ".damaged-" both a time and a plain "x" are
  // accepted. None of these files exists, so the names alone must decide. The folder "sub" does
  // not exist either, so the ".." after it has to be resolved without finding it on disk.
  const Case cases[] = {
      {data_ / "prefs.sqlite3", "prefs.sqlite3"},
      {data_ / "prefs.sqlite3-wal", "prefs.sqlite3-wal"},
      {data_ / "prefs.sqlite3-shm", "prefs.sqlite3-shm"},
      {data_ / "services.sqlite3-journal", "services.sqlite3-journal"},
      {data_ / "prefs.sqlite3.damaged-20261031T200000Z", "prefs.sqlite3.damaged-20261031T200000Z"},
      {data_ / "services.sqlite3.damaged-x", "services.sqlite3.damaged-x"},
      {data_ / "reminders.sqlite3", "reminders.sqlite3"},
      {data_ / "reminders.sqlite3-wal", "reminders.sqlite3-wal"},
      {data_ / "history.sqlite3", "history.sqlite3"},
      {data_ / "history.sqlite3-shm", "history.sqlite3-shm"},
      {data_ / "history.sqlite3.damaged-20261031T200000Z",
       "history.sqlite3.damaged-20261031T200000Z"},
      {data_ / "pumpkin-orbit.lock", "pumpkin-orbit.lock"},
      {logs / "pumpkin-orbit.log", "pumpkin-orbit.log"},
      {logs / "pumpkin-orbit.log.1", "pumpkin-orbit.log.1"},
      // Reached by a detour through the folders.
      {data_ / "." / "sub" / ".." / "prefs.sqlite3", "prefs.sqlite3"},
      // Anything else in those folders is the player's to write.
      {data_ / "events.jsonl", std::nullopt},
      {data_ / "history.csv", std::nullopt},
      {data_ / "prefs.sqlite3.png", std::nullopt},
      {data_ / "prefs.sqlite3-walrus", std::nullopt},
      {data_ / "pumpkin-orbit.log", std::nullopt},
      {logs / "prefs.sqlite3", std::nullopt},
      {logs / "pumpkin-orbit.log.2", std::nullopt},
      {root_ / "prefs.sqlite3", std::nullopt},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(own_file_at(test.output, data_, logs), test.own) << test.output;
  }
}

// Passes the config folder as the fourth argument, which the previous test leaves out. Neither
// logs nor config is created here, so the folder comparison has to work for paths that do not
// exist yet.
TEST_F(DataFolderTest, TheSettingsFileAndItsCompanionsAreOwnFilesOfTheConfigFolder) {
  const fs::path logs = root_ / "state";
  const fs::path config = root_ / "config";
  struct Case {
    fs::path output;
    std::optional<std::string> own;
  };
  const Case cases[] = {
      {config / "settings.toml", "settings.toml"},
      {config / "settings.toml.new-4242", "settings.toml.new-4242"},
      {config / "settings.toml.damaged-20261031T200000Z", "settings.toml.damaged-20261031T200000Z"},
      {config / "settings.toml.bak", std::nullopt},
      {config / "prefs.sqlite3", std::nullopt},
      // Only the config folder's: elsewhere it is just a name.
      {data_ / "settings.toml", std::nullopt},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(own_file_at(test.output, data_, logs, config), test.own) << test.output;
  }
  // The same path was free in the last case above. It is taken now because the data folder is also
  // passed as the config folder: the role given in the call decides, not the folder's name.
  EXPECT_EQ(own_file_at(data_ / "settings.toml", data_, logs, data_), "settings.toml")
      << "the data folder when it holds the settings";
}

TEST_F(DataFolderTest, SymlinksAndHardLinksToAnOwnFileAreFollowed) {
  // Both files must exist before the links are made: a hard link needs a real file, and only a
  // symlink may point at nothing.
  touch(data_ / "prefs.sqlite3");
  touch(data_ / "services.sqlite3");
  fs::create_symlink(data_ / "prefs.sqlite3", root_ / "to-prefs");
  // A chain of links, relative, ending at a file the store has not made yet.
  fs::create_symlink("data/prefs.sqlite3-wal", root_ / "to-wal");
  // Traced, to-to-wal leads to to-wal, which leads to data/prefs.sqlite3-wal. That relative target
  // counts from root_, the folder holding the link, not from the working folder.
  fs::create_symlink(root_ / "to-wal", root_ / "to-to-wal");
  // A folder link into the data folder.
  fs::create_symlink(data_, root_ / "data-link");
  // A hard link has no target path to follow. Only the identity of the file on disk shows that
  // "hard" and services.sqlite3 are the same.
  fs::create_hard_link(data_ / "services.sqlite3", root_ / "hard");
  // A loop resolves to nothing and is compared as it stands.
  fs::create_symlink(root_ / "loop-b", root_ / "loop-a");
  fs::create_symlink(root_ / "loop-a", root_ / "loop-b");

  const fs::path logs = root_ / "state";
  EXPECT_EQ(own_file_at(root_ / "to-prefs", data_, logs), "prefs.sqlite3");
  EXPECT_EQ(own_file_at(root_ / "to-to-wal", data_, logs), "prefs.sqlite3-wal");
  EXPECT_EQ(own_file_at(root_ / "data-link" / "services.sqlite3", data_, logs), "services.sqlite3");
  EXPECT_EQ(own_file_at(root_ / "hard", data_, logs), "services.sqlite3");
  // Following the links would never end, so the call must give up on them and still return. The
  // name loop-a in root_ matches nothing.
  EXPECT_EQ(own_file_at(root_ / "loop-a", data_, logs), std::nullopt);
  // The data folder named through its link is the same folder.
  EXPECT_EQ(own_file_at(data_ / "prefs.sqlite3", root_ / "data-link", logs), "prefs.sqlite3");
  // A relative output path is taken from the working folder.
  const fs::path here = fs::current_path();
  // A bare file name has no folder part, so it hits the data folder only while that is the working
  // folder.
  fs::current_path(data_);
  EXPECT_EQ(own_file_at("prefs.sqlite3", data_, logs), "prefs.sqlite3");
  fs::current_path(here);
}

// Several outputs are wrong at once, and the test removes them one by one to show which is
// reported next.
TEST_F(DataFolderTest, TheCommandLineIsRefusedOnItsFirstOutputOnAnOwnFile) {
  CommandLine command_line;
  command_line.data_dir = data_;
  command_line.log_dir = data_;
  command_line.events_file = root_ / "events.jsonl";
  // The first screenshot is fine and the second is not, so the whole list must be searched. The
  // log name is taken here because log_dir is the data folder too. The bad record file below stays
  // unreported until this screenshot is popped.
  command_line.screenshots = {{5, root_ / "a.png"}, {9, data_ / "pumpkin-orbit.log"}};
  command_line.record_file = data_ / "prefs.sqlite3";
  EXPECT_EQ(refuse_own_file_outputs(command_line),
            "--screenshot \"" + (data_ / "pumpkin-orbit.log").string() +
                "\" is the game's own file pumpkin-orbit.log; give another path");
  command_line.screenshots.pop_back();
  EXPECT_EQ(refuse_own_file_outputs(command_line),
            "--record \"" + (data_ / "prefs.sqlite3").string() +
                "\" is the game's own file prefs.sqlite3; give another path");
  command_line.record_file.reset();
  command_line.export_history = data_ / "history.sqlite3-wal";
  EXPECT_EQ(refuse_own_file_outputs(command_line),
            "--export-history \"" + (data_ / "history.sqlite3-wal").string() +
                "\" is the game's own file history.sqlite3-wal; give another path");
  // With the last bad path replaced, nullopt means that the command line is accepted.
  command_line.export_history = root_ / "history.csv";
  EXPECT_EQ(refuse_own_file_outputs(command_line), std::nullopt);
}

TEST_F(DataFolderTest, AnOutputOverTheInputScriptIsRefused) {
  touch(root_ / "run.txt");
  fs::create_symlink(root_ / "run.txt", root_ / "link.txt");
  fs::create_hard_link(root_ / "run.txt", root_ / "hard.txt");
  CommandLine command_line;
  command_line.data_dir = data_;
  command_line.log_dir = data_;
  command_line.input_file = root_ / "run.txt";
  // Four ways to reach one file: its own path, a symlink, a hard link and a detour through a
  // folder that does not exist. The message quotes the output as it was given, not as resolved.
  const fs::path outputs[] = {root_ / "run.txt", root_ / "link.txt", root_ / "hard.txt",
                              root_ / "sub" / ".." / "run.txt"};
  for (const fs::path& output : outputs) {
    command_line.events_file = output;
    EXPECT_EQ(refuse_own_file_outputs(command_line),
              "--events \"" + output.string() + "\" is the input script \"" +
                  (root_ / "run.txt").string() + "\"; give another path")
        << output;
  }
  command_line.events_file.reset();
  // Events are cleared first, so a refusal here can come only from the screenshot.
  command_line.screenshots = {{5, root_ / "link.txt"}};
  EXPECT_NE(refuse_own_file_outputs(command_line), std::nullopt);
  // Another file beside it, even one not made yet, is fine.
  command_line.screenshots = {{5, root_ / "run.png"}};
  command_line.events_file = root_ / "run.jsonl";
  EXPECT_EQ(refuse_own_file_outputs(command_line), std::nullopt);
}

}  // namespace
}  // namespace po
