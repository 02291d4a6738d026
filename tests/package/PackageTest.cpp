// What the game ships beside its binary: the desktop entry, the metainfo, the manual page, the
// icons and the install tree they land in, checked the way a desktop and a distribution read
// them.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string kAppId = "org.pumpkinorbit.PumpkinOrbit";

struct Outcome {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs a shell command; its exit status and everything it printed.
Outcome run(const std::string& command) {
  Outcome result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A fresh folder under /tmp, removed with its contents afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = "/tmp/po_package_test_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path kBuild = PO_TEST_BINARY_DIR;
const fs::path kSource = PO_SOURCE_DIR;

std::string help_text() {
  return run(quote(PO_GAME_BINARY) + " --help").output;
}

// The version number from the first line of --version ("pumpkin-orbit 0.1.0").
std::string version_number() {
  const std::string answer = run(quote(PO_GAME_BINARY) + " --version").output;
  const std::string first_line = answer.substr(0, answer.find('\n'));
  const std::string prefix = "pumpkin-orbit ";
  return first_line.starts_with(prefix) ? first_line.substr(prefix.size()) : "";
}

// --- What --help and the manual page each list ---------------------------------------------

// The names a row of a list stands for: every option in it ("-f, --frames N" names -f and
// --frames); otherwise its first lower-case word ("FRAME key NAME" names key, "spawn {template,
// lane}" names spawn).
std::set<std::string> names_in(const std::string& row, bool options) {
  std::set<std::string> names;
  std::istringstream words(row);
  for (std::string word; words >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == '{')) {
      word.pop_back();
    }
    if (options) {
      if (std::regex_match(word, std::regex("--?[A-Za-z][A-Za-z0-9-]*|--"))) {
        names.insert(word);
      }
    } else if (std::regex_match(word, std::regex("[a-z][a-z_]*"))) {
      names.insert(word);
      break;
    }
  }
  return names;
}

// The rows of the help section whose heading starts with `heading`: lines indented by two
// spaces, up to the column where descriptions start.
std::set<std::string> help_names(const std::string& help, const std::string& heading,
                                 bool options) {
  constexpr std::size_t kDescriptionColumn = 29;
  std::set<std::string> names;
  bool inside = false;
  bool heading_next = true;
  for (const std::string& line : lines_of(help)) {
    // A section is a paragraph: its heading is the first line after a blank one.
    if (line.empty()) {
      heading_next = true;
      continue;
    }
    if (heading_next) {
      inside = line.starts_with(heading);
      heading_next = false;
    }
    if (!inside || line.size() < 3 || !line.starts_with("  ") || line[2] == ' ') {
      continue;
    }
    const std::set<std::string> row = names_in(line.substr(0, kDescriptionColumn), options);
    names.insert(row.begin(), row.end());
  }
  return names;
}

// A line of roff as it reads: font macros and escapes gone, hyphens plain.
std::string unroff(std::string line) {
  line = std::regex_replace(line, std::regex("^\\.[A-Z]+ ?"), "");
  line = std::regex_replace(line, std::regex("\\\\f[BIRP]"), "");
  line = std::regex_replace(line, std::regex("\\\\-"), "-");
  line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
  return line;
}

// The tags of the .TP paragraphs in the manual section `section`.
std::set<std::string> man_names(const std::string& page, const std::string& section, bool options) {
  std::set<std::string> names;
  bool inside = false;
  bool tag_next = false;
  for (const std::string& line : lines_of(page)) {
    if (line.starts_with(".SH ")) {
      inside = unroff(line) == section;
      continue;
    }
    if (!inside) {
      continue;
    }
    if (tag_next) {
      const std::set<std::string> row = names_in(unroff(line), options);
      names.insert(row.begin(), row.end());
    }
    tag_next = line == ".TP";
  }
  return names;
}

TEST(ManPage, ListsWhatTheHelpListsAndNothingElse) {
  const std::string help = help_text();
  const std::string page = read_text(kBuild / "packaging" / "pumpkin-orbit.6");
  ASSERT_FALSE(page.empty());
  struct List {
    std::string help_heading;
    std::string man_section;
    bool options;
  };
  for (const List& list :
       {List{"Options", "OPTIONS", true}, List{"Input script", "INPUT SCRIPTS", false},
        List{"Event log", "EVENT LOG", false}}) {
    const std::set<std::string> in_help = help_names(help, list.help_heading, list.options);
    const std::set<std::string> in_page = man_names(page, list.man_section, list.options);
    EXPECT_FALSE(in_help.empty()) << "the help has no \"" << list.help_heading << "\" list";
    for (const std::string& name : in_help) {
      EXPECT_TRUE(in_page.contains(name))
          << name << " is in the help's " << list.help_heading << " but not in the manual page's "
          << list.man_section << ": describe it in packaging/pumpkin-orbit.6.in";
    }
    for (const std::string& name : in_page) {
      EXPECT_TRUE(in_help.contains(name))
          << name << " is in the manual page's " << list.man_section << " but not in the help";
    }
  }
}

TEST(ManPage, RendersWithoutWarningsAndCarriesTheVersion) {
  const fs::path page = kBuild / "packaging" / "pumpkin-orbit.6";
  const Outcome groff = run("groff -ww -man -Tutf8 -z " + quote(page));
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.output, "");
  // man itself, from the compressed page that is installed.
  const Outcome man =
      run("{ MANWIDTH=80 man --warnings -l " + quote(page.string() + ".gz") + " >/dev/null; }");
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.output, "");

  const std::string number = version_number();
  ASSERT_FALSE(number.empty());
  EXPECT_NE(read_text(page).find("\"pumpkin-orbit " + number + "\""), std::string::npos)
      << "the manual page's title line does not name version " << number;
}

// The width and height of a PNG, from its header; 0x0 when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& path) {
  const std::string bytes = read_text(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    return {0, 0};
  }
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

// --- Metainfo and desktop entry -------------------------------------------------------------

TEST(Metainfo, NewestReleaseIsThisVersionOnTheManPagesDateAndItsScreenshotsAreShipped) {
  const std::string metainfo = read_text(kBuild / "packaging" / (kAppId + ".metainfo.xml"));
  std::smatch release;
  ASSERT_TRUE(std::regex_search(metainfo, release,
                                std::regex("<release version=\"([^\"]+)\" date=\"([^\"]+)\"")));
  EXPECT_EQ(release[1].str(), version_number())
      << "the metainfo's first <release> must be the version being built";
  // The manual page's title line: .TH NAME SECTION "DATE" "SOURCE" "MANUAL".
  const std::string page = read_text(kBuild / "packaging" / "pumpkin-orbit.6");
  std::smatch title;
  ASSERT_TRUE(std::regex_search(page, title, std::regex("\n\\.TH \\S+ 6 \"([^\"]+)\"")));
  EXPECT_EQ(release[2].str(), title[1].str())
      << "the metainfo and the manual page date this release apart";

  // Every screenshot named is one rendered into packaging/screenshots/, at the size declared.
  const std::regex image(
      "<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">[^<]*/"
      "([^/<]+\\.png)</image>");
  int screenshots = 0;
  for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), image);
       it != std::sregex_iterator(); ++it, ++screenshots) {
    const fs::path png = kSource / "packaging" / "screenshots" / (*it)[3].str();
    const auto [width, height] = png_size(png);
    EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height),
              (*it)[1].str() + "x" + (*it)[2].str())
        << png;
  }
  EXPECT_GE(screenshots, 1);
}

// --- The install tree -----------------------------------------------------------------------

// The value of KEY= in a desktop entry.
std::string desktop_value(const std::string& entry, const std::string& key) {
  for (const std::string& line : lines_of(entry)) {
    if (line.starts_with(key + "=")) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

class InstallTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder();
    const Outcome install =
        run("cmake --install " + quote(kBuild) + " --prefix " + quote(scratch_->path() / "usr"));
    ASSERT_EQ(install.status, 0) << install.output;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static fs::path usr() { return scratch_->path() / "usr"; }

  static ScratchFolder* scratch_;
};
ScratchFolder* InstallTree::scratch_ = nullptr;

TEST_F(InstallTree, PutsEachFileWhereADesktopLooksForIt) {
  for (const fs::path& file : {
           fs::path("bin/pumpkin-orbit"),
           fs::path("share/applications") / (kAppId + ".desktop"),
           fs::path("share/metainfo") / (kAppId + ".metainfo.xml"),
           fs::path("share/icons/hicolor/scalable/apps") / (kAppId + ".svg"),
           fs::path("share/man/man6/pumpkin-orbit.6.gz"),
           fs::path("share/doc/pumpkin-orbit/copyright"),
           // What the game opens at run time, through share/pumpkin-orbit/assets.
           fs::path("share/pumpkin-orbit/assets/icon/pumpkin-orbit.png"),
           fs::path("share/pumpkin-orbit/assets/sprites"),
           fs::path("share/pumpkin-orbit/assets/sounds"),
           // Rendered by the build rather than kept in the repository.
           fs::path("share/pumpkin-orbit/assets/music/menu.ogg"),
           fs::path("share/pumpkin-orbit/assets/music/play.ogg"),
       }) {
    EXPECT_TRUE(fs::exists(usr() / file)) << file << " is not installed";
  }
  for (const std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = usr() / "share/icons/hicolor" / folder / "apps" / (kAppId + ".png");
    EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
  }
  // The desktop entry's own files are not game assets.
  for (const auto& entry : fs::recursive_directory_iterator(usr() / "share/pumpkin-orbit")) {
    EXPECT_NE(entry.path().extension(), ".desktop") << entry.path();
  }
}

TEST_F(InstallTree, DesktopEntryStartsTheInstalledGameWithTheInstalledIcon) {
  const fs::path desktop = usr() / "share/applications" / (kAppId + ".desktop");
  const Outcome validate = run("desktop-file-validate " + quote(desktop));
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");

  const std::string entry = read_text(desktop);
  EXPECT_TRUE(fs::exists(usr() / "bin" / desktop_value(entry, "Exec")));
  const std::string icon = desktop_value(entry, "Icon");
  EXPECT_TRUE(fs::exists(usr() / "share/icons/hicolor/48x48/apps" / (icon + ".png"))) << icon;
}

TEST_F(InstallTree, MetainfoValidatesAgainstTheTreeItDescribes) {
  // validate-tree also finds the desktop entry the metainfo launches. The screenshots' web
  // addresses are not fetched: the check must pass on a machine without the network.
  const Outcome validate = run("appstreamcli validate-tree --no-net " + quote(usr()));
  EXPECT_EQ(validate.status, 0) << validate.output;
}

TEST_F(InstallTree, InstalledGameFindsItsAssetsAndKeepsItsDataUnderXdgDataHome) {
  // A game that misses its assets still runs, drawing nothing; so the installed game must draw
  // the very frame the build tree's game draws.
  const fs::path home = scratch_->path() / "home";
  fs::create_directories(home);
  const fs::path installed_shot = scratch_->path() / "installed.png";
  const Outcome installed = run("cd / && env -u XDG_DATA_HOME HOME=" + quote(home) + " " +
                                quote(usr() / "bin/pumpkin-orbit") +
                                " --headless --frames 30 --screenshot 20:" + quote(installed_shot));
  ASSERT_EQ(installed.status, 0) << installed.output;
  const fs::path built_shot = scratch_->path() / "built.png";
  const Outcome built =
      run(quote(PO_GAME_BINARY) + " --headless --frames 30 --data-dir " +
          quote(scratch_->path() / "built-data") + " --screenshot 20:" + quote(built_shot));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_FALSE(read_text(built_shot).empty());
  EXPECT_TRUE(read_text(installed_shot) == read_text(built_shot))
      << "the installed game draws its start scene differently: are its assets missing?";

  for (const char* file : {"prefs.sqlite3", "services.sqlite3"}) {
    EXPECT_TRUE(fs::exists(home / ".local/share/pumpkin-orbit" / file)) << file;
  }
}

// --- The Debian package --------------------------------------------------------------------

TEST(DebianPackage, DependsOnWhatTheGameLoadsAndInstallsUnderUsr) {
  ScratchFolder scratch;
  const Outcome cpack =
      run("cpack --config " + quote(kBuild / "CPackConfig.cmake") + " -B " + quote(scratch.path()));
  ASSERT_EQ(cpack.status, 0) << cpack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    if (entry.path().extension() == ".deb") {
      deb = entry.path();
    }
  }
  ASSERT_FALSE(deb.empty()) << cpack.output;

  // dpkg-shlibdeps turns the linked libraries into packages; what the game opens only at run
  // time (the font) only the package's own list names. The game mixes its own sound: no mixer
  // library is wanted; it reads its settings file with toml++ built in, whose library is not.
  std::string depends = run("dpkg-deb -f " + quote(deb) + " Depends").output;
  while (!depends.empty() && depends.back() == '\n') {
    depends.pop_back();
  }
  for (const char* package :
       {"fonts-dejavu-core", "libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0",
        "libvorbisfile3", "libbox2d2", "libsqlite3-0", "libfontconfig1"}) {
    EXPECT_TRUE(std::regex_search(depends, std::regex(std::string("(^|, )") + package + "( |,|$)")))
        << package << " missing from Depends: " << depends;
  }
  EXPECT_EQ(depends.find("mixer"), std::string::npos) << depends;
  EXPECT_EQ(depends.find("tomlplusplus"), std::string::npos) << depends;

  const std::string contents = run("dpkg-deb -c " + quote(deb)).output;
  for (const std::string& file :
       {std::string("./usr/bin/pumpkin-orbit"), "./usr/share/applications/" + kAppId + ".desktop",
        "./usr/share/metainfo/" + kAppId + ".metainfo.xml",
        "./usr/share/icons/hicolor/256x256/apps/" + kAppId + ".png",
        std::string("./usr/share/man/man6/pumpkin-orbit.6.gz"),
        std::string("./usr/share/doc/pumpkin-orbit/copyright"),
        std::string("./usr/share/pumpkin-orbit/assets/icon/pumpkin-orbit.png")}) {
    EXPECT_NE(contents.find(" " + file + "\n"), std::string::npos) << file << " not in the package";
  }
}

}  // namespace
