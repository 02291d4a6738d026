// The folders a launch uses when the command line names none, with and without the one folder a
// phone's system gives the game (CommandLineEnvironment::app_folder). The phone build's own
// answer comes from SDL; these cases hold the choice made from it, which both builds share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace po {
namespace {

namespace fs = std::filesystem;

// Every XDG folder and a home are set, so a folder taken from them would show.
CommandLineEnvironment phone(fs::path app_folder) {
  return {.xdg_data_home = "/xdg/data",
          .xdg_state_home = "/xdg/state",
          .home = "/home/player",
          .xdg_config_home = "/xdg/config",
          .app_folder = std::move(app_folder)};
}

TEST(AppFolder, AnAbsoluteAppFolderHoldsTheDataTheLogAndTheSettingsWhateverXdgSays) {
  const fs::path app = "/data/user/0/org.pumpkinorbit/files";
  struct Case {
    std::vector<std::string_view> arguments;
    fs::path data;
    fs::path log;
    fs::path config;
  };
  const Case cases[] = {
      {{}, app, app, app},
      {{"--headless", "--frames", "1"}, app, app, app},
      // The command line still wins, as on the desktop.
      {{"--data-dir", "/saves"}, "/saves", "/saves", "/saves"},
      {{"--config-dir", "/settings"}, app, app, "/settings"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_command_line(c.arguments, phone(app));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().data_dir, c.data) << c.arguments.size();
    EXPECT_EQ(parsed.value().log_dir, c.log) << c.arguments.size();
    EXPECT_EQ(parsed.value().config_dir, c.config) << c.arguments.size();
  }
  // No home and no XDG folder at all: the app folder is still enough to start.
  CommandLineEnvironment bare_phone;
  bare_phone.app_folder = app;
  const auto bare = parse_command_line({}, bare_phone);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare.value().data_dir, app);
}

TEST(AppFolder, AnEmptyOrRelativeAppFolderLeavesTheXdgFolders) {
  for (const fs::path& app : {fs::path(), fs::path("pumpkin-orbit"), fs::path("./files")}) {
    const CommandLineEnvironment environment = phone(app);
    EXPECT_EQ(default_data_dir(environment), "/xdg/data/pumpkin-orbit") << app;
    EXPECT_EQ(default_log_dir(environment), "/xdg/state/pumpkin-orbit") << app;
    EXPECT_EQ(default_config_dir(environment), "/xdg/config/pumpkin-orbit") << app;
  }
}

TEST(AppFolder, TheDesktopBuildHasNoAppFolder) {
  // The tests are built for the desktop: its files must keep following the XDG rules.
  EXPECT_TRUE(CommandLineEnvironment::from_process().app_folder.empty());
}

}  // namespace
}  // namespace po
