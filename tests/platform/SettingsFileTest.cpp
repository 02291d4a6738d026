/*
 * Checks a TOML settings file: what comes back after a change, what damaged or odd content turns
 * into, and when the disk is touched at all. The usual path is to open an instance on a scratch
 * path, call change, and open a second instance to see what was stored. change keeps the new
 * settings in memory even when writing them fails. The last tests add the two steps around the
 * file: adopt_stored_language takes a language from the older preference store while the file
 * names none, and choose_language turns the setting and the system's environment into the language
 * shown.
 */
#include "platform/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LanguageChoice.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "tests/platform/ScratchDirectory.h"

namespace po {
namespace {

namespace fs = std::filesystem;

// 2026-10-31T20:00:00Z, the headless default, so the moved-aside names are known.
const UtcClock kHalloween = [] {
  // sys_days counts from midnight UTC, so the result does not depend on the machine's time zone.
  return std::chrono::system_clock::time_point(
      std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + std::chrono::hours{20});
};

// The mask drops the file-type bits, so a regular file's 0100600 compares as 0600. info starts
// zeroed, so a path that is not there reads as 0, which matches none of the expected modes.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next line runs. It makes no folders; the folder has to exist already.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFile open() { return SettingsFile({.path = path, .utc_now = kHalloween}, log); }

  // Has to be declared before path, whose initialiser uses it: members are initialised in the
  // order of declaration.
  test::ScratchDirectory scratch;
  // Two folders down that do not exist yet: a write makes both.
  fs::path path = scratch.path() / "config" / "pumpkin-orbit" / "settings.toml";
  MemoryDebugLog log;
};

TEST_F(SettingsFileTest, EverySettingComesBackFromTheFileTheNextLaunchReads) {
  {
    SettingsFile fresh = open();
    EXPECT_EQ(fresh.settings(), Settings{}) << "a missing file is a new player";
    EXPECT_FALSE(fresh.names_language());
    EXPECT_FALSE(fs::exists(path)) << "nothing is written until a setting changes";
    // Music volume, shake, flashing, language and reminders all differ from the defaults seen in
    // the table of bad values below, so a key lost in writing or reading would show. The effects
    // volume of 0 must come back as 0, not as a missing value.
    const Settings changed{.music_volume = 30,
                           .effects_volume = 0,
                           .screen_shake = false,
                           .reduced_flashing = true,
                           .language = "ru",
                           .reminders = false};
    EXPECT_TRUE(fresh.change(changed));
  }
  const SettingsFile again = open();
  EXPECT_EQ(again.settings().music_volume, 30);
  EXPECT_EQ(again.settings().effects_volume, 0);
  EXPECT_FALSE(again.settings().screen_shake);
  EXPECT_TRUE(again.settings().reduced_flashing);
  EXPECT_EQ(again.settings().language, "ru");
  EXPECT_FALSE(again.settings().reminders);
  EXPECT_TRUE(again.names_language());
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();

  // The player's alone: the folders made for it and the file itself; no temporary file left.
  EXPECT_EQ(mode_of(path.parent_path()), 0700u);
  EXPECT_EQ(mode_of(path.parent_path().parent_path()), 0700u);
  EXPECT_EQ(mode_of(path), 0600u);
  for (const fs::directory_entry& e : fs::directory_iterator(path.parent_path()))
    EXPECT_EQ(e.path().filename(), "settings.toml") << "nothing else is left beside it";
}

TEST_F(SettingsFileTest, FollowingTheSystemIsStoredAsAChoiceOfItsOwn) {
  // change takes a whole Settings, not a patch: fields left out of the braces go to their
  // defaults. Storing "de" first makes the empty language on the next line a real change and not
  // just the default again.
  open().change({.language = "de"});
  open().change({.language = ""});
  const SettingsFile again = open();
  EXPECT_EQ(again.settings().language, "");
  EXPECT_TRUE(again.names_language()) << "\"System\" is a choice: the old store is not asked";
}

TEST_F(SettingsFileTest, KeysTheGameDoesNotKnowSurviveARewrite) {
  fs::create_directories(path.parent_path());
  write_text(path,
             "music_volume = 40\n"
             "future_key = \"kept\"\n"
             "[controls]\n"
             "swap_arrows = true\n");
  SettingsFile file = open();
  EXPECT_EQ(file.settings().music_volume, 40);
  // Starts from the settings as read; starting from Settings{} would put music_volume back to its
  // default.
  Settings next = file.settings();
  next.effects_volume = 70;
  ASSERT_TRUE(file.change(next));

  const SettingsFile again = open();
  EXPECT_EQ(again.settings().music_volume, 40);
  EXPECT_EQ(again.settings().effects_volume, 70);
  const std::string text = test::read_bytes(path);
  // The value survives but not its spelling: the file is written anew, and "kept" comes back in
  // the single quotes of a TOML literal string.
  EXPECT_NE(text.find("future_key = 'kept'"), std::string::npos) << text;
  EXPECT_NE(text.find("[controls]"), std::string::npos) << text;
  EXPECT_NE(text.find("swap_arrows = true"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, AFileThatDoesNotParseIsMovedAsideAndTheDefaultsUsed) {
  fs::create_directories(path.parent_path());
  const std::string broken = "music_volume = = 3\nreminders = false\n";
  write_text(path, broken);
  // An earlier copy moved aside in the same second is never written over.
  const fs::path first = path.string() + ".damaged-20261031T200000Z";
  write_text(first, "older");

  SettingsFile file = open();
  EXPECT_EQ(file.settings(), Settings{});
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(test::read_bytes(first), "older");
  // The name made from the clock is already taken, so the copy gets "-1" after it.
  const fs::path second = first.string() + "-1";
  EXPECT_EQ(test::read_bytes(second), broken) << "the player's file is kept as it was";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("line 1"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(second.string()), std::string::npos) << log.lines()[0];

  // The next change starts a fresh file in its place.
  ASSERT_TRUE(file.change({.music_volume = 50}));
  EXPECT_EQ(open().settings().music_volume, 50);
}

TEST_F(SettingsFileTest, OneBadValueFallsBackToItsDefaultAndTheRestAreKept) {
  // Every other key holds a value unlike its default, so a fall-back that spreads shows.
  const std::string others[] = {
      "music_volume = 20",       "effects_volume = 30", "screen_shake = false",
      "reduced_flashing = true", "language = \"it\"",   "reminders = false",
  };
  struct Case {
    // Put in the file in place of others[key]; the remaining five lines stay good.
    const char* line;  // replaces the key's good line
    int key;           // index into `others`
    Settings expected;
    bool logged;
  };
  // The same values as in `others`, so the two have to be changed together.
  const Settings good{.music_volume = 20,
                      .effects_volume = 30,
                      .screen_shake = false,
                      .reduced_flashing = true,
                      .language = "it",
                      .reminders = false};
  // Works on a copy of good, so one case's change does not carry over into the next.
  auto with = [&good](auto change) {
    Settings s = good;
    change(s);
    return s;
  };
  // A volume out of range goes to the default and not to the nearest end: -10 gives 100, not 0.
  // Types are not converted, so 50.0 is refused as a float and 1 is no boolean. Between steps of
  // ten the value is rounded, with halfway going up: 55 gives 60, 54 gives 50. An effects volume
  // of 0 is a valid step and logs nothing.
  const Case cases[] = {
      {"music_volume = 150", 0, with([](Settings& s) { s.music_volume = 100; }), true},
      {"music_volume = -10", 0, with([](Settings& s) { s.music_volume = 100; }), true},
      {"music_volume = \"loud\"", 0, with([](Settings& s) { s.music_volume = 100; }), true},
      {"music_volume = 50.0", 0, with([](Settings& s) { s.music_volume = 100; }), true},
      // Between the steps: the nearest one, said in the log.
      {"effects_volume = 55", 1, with([](Settings& s) { s.effects_volume = 60; }), true},
      {"effects_volume = 54", 1, with([](Settings& s) { s.effects_volume = 50; }), true},
      {"effects_volume = 0", 1, with([](Settings& s) { s.effects_volume = 0; }), false},
      {"screen_shake = \"no\"", 2, with([](Settings& s) { s.screen_shake = true; }), true},
      {"reduced_flashing = 1", 3, with([](Settings& s) { s.reduced_flashing = false; }), true},
      {"language = \"klingon\"", 4, with([](Settings& s) { s.language = ""; }), true},
      {"language = 7", 4, with([](Settings& s) { s.language = ""; }), true},
      {"reminders = [true]", 5, with([](Settings& s) { s.reminders = true; }), true},
  };
  fs::create_directories(path.parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text;
    for (int i = 0; i < 6; ++i) text += std::string(i == c.key ? c.line : others[i]) + "\n";
    write_text(path, text);
    // One log serves all the cases, so it is emptied before each open to keep the count per case.
    log.clear();
    const SettingsFile file = open();
    EXPECT_EQ(file.settings(), c.expected);
    EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    EXPECT_TRUE(fs::exists(path)) << "a bad value is no damage: the file stays";
  }
}

TEST_F(SettingsFileTest, AFileOutOfReachIsNeverWrittenOver) {
  // A folder where the file should be: the defaults, and nothing written this launch.
  fs::create_directories(path);
  SettingsFile file = open();
  EXPECT_EQ(file.settings(), Settings{});
  // True here does not mean stored: with the file out of reach no write is tried. False is for a
  // write that was tried and failed, as in the next test.
  EXPECT_TRUE(file.change({.music_volume = 10}));
  EXPECT_EQ(file.settings().music_volume, 10) << "the change holds for this launch";
  EXPECT_TRUE(fs::is_directory(path));
  // One line for the opening and the change together.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SettingsFileTest, AWriteThatKeepsFailingIsLoggedOnceAndTheSettingsHold) {
  // The folder cannot be made: a file stands where it should be.
  write_text(scratch.path() / "config", "not a folder");
  SettingsFile file = open();
  // Opening logged nothing, since the single line expected at the end is about making the folder.
  // The first failed change writes it and the second adds none.
  EXPECT_FALSE(file.change({.music_volume = 40}));
  EXPECT_FALSE(file.change({.music_volume = 30}));
  EXPECT_EQ(file.settings().music_volume, 30);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("cannot make the folder"), std::string::npos) << log.lines()[0];
  EXPECT_EQ(test::read_bytes(scratch.path() / "config"), "not a folder");
}

TEST_F(SettingsFileTest, TheLanguageAnOlderVersionStoredIsTakenOverOnce) {
  MemoryPreferenceStore store;
  store.set_string(kLanguagePreference, "pl");
  {
    SettingsFile file = open();
    // There is no file yet, so no language is named and the stored "pl" is taken and written.
    adopt_stored_language(file, store, log);
    EXPECT_EQ(file.settings().language, "pl");
  }
  EXPECT_EQ(open().settings().language, "pl") << "written to the file";
  EXPECT_EQ(store.get_string(kLanguagePreference), "pl") << "the store's key is left alone";

  // From now on the file decides, even when it follows the system.
  store.set_string(kLanguagePreference, "fr");
  {
    SettingsFile file = open();
    adopt_stored_language(file, store, log);
    EXPECT_EQ(file.settings().language, "pl");
    file.change({.language = ""});
  }
  // The file now names the empty language, which counts as a choice, so the "fr" in the store is
  // not taken.
  SettingsFile system = open();
  adopt_stored_language(system, store, log);
  EXPECT_EQ(system.settings().language, "");

  // A stored text the game has no language for is not taken.
  MemoryDebugLog quiet;
  // A folder of its own, so that no settings file exists and only the unknown language can be the
  // reason for taking nothing.
  test::ScratchDirectory other;
  SettingsFile fresh({.path = other.path() / "settings.toml"}, quiet);
  store.set_string(kLanguagePreference, "tlh");
  adopt_stored_language(fresh, store, quiet);
  EXPECT_EQ(fresh.settings().language, "");
  // Refusing the stored text also leaves the disk alone: no file is made just to hold defaults.
  EXPECT_FALSE(fs::exists(other.path() / "settings.toml"));
}

TEST(SettingsLanguage, TheSettingsChoiceBeatsTheSystemAndSystemFollowsIt) {
  const LanguageEnvironment russian{"", "", "", "ru_RU.UTF-8"};
  struct Case {
    const char* setting;  // "" is "System"
    const char* shown;
  };
  // The system side is Russian throughout, so "de" and "en" can only come from the setting and
  // "ru" only from the environment.
  const Case cases[] = {{"de", "de"}, {"", "ru"}, {"en", "en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    MemoryDebugLog log;
    // No path is given; the choice is read back from this same instance, so the test needs no
    // folder.
    SettingsFile file({}, log);
    file.change({.language = c.setting});
    EXPECT_EQ(choose_language({.stored = file.settings().language, .environment = russian}).code,
              c.shown);
  }
}

}  // namespace
}  // namespace po
