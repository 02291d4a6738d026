// The translations as shipped: every text the code asks for has a translation in every language,
// with the same placeholders, and the compiled catalogues the game reads agree with the sources.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/CatalogueLocalisation.h"
#include "platform/LanguageChoice.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/MoCatalogue.h"
#include "platform/SettingsFile.h"

namespace po {
namespace {

// The PO sources come from the source tree, while the compiled catalogues come from the build
// directory, so the tests on kCompiled need the translations to be built first.
const std::filesystem::path kSources = std::filesystem::path(PO_SOURCE_DIR) / "assets/translations";
const std::filesystem::path kCompiled =
    std::filesystem::path(PO_TEST_BINARY_DIR) / "assets/translations";

// An empty `text` means the key has no translation yet.
struct PoEntry {
  std::string text;
  bool fuzzy = false;
};

// The entries of a PO file or template: key to text, the header (empty key) left out. Reads the
// subset msgmerge writes: "#," flags, msgid and msgstr each on one or more quoted lines, "#~"
// obsolete entries (kept under their key with `fuzzy` set, as they are no translation either).
std::map<std::string, PoEntry> read_po(const std::filesystem::path& path) {
  std::ifstream in(path);
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. With an unreadable file
  // the loop below never runs and the result is an empty map.
  EXPECT_TRUE(in) << path;
  std::map<std::string, PoEntry> entries;
  std::string key, text, line;
  // Points at the string the last keyword opened, so a continuation line knows where to append. It
  // is null between entries, where a stray quoted line is ignored.
  std::string* field = nullptr;
  bool fuzzy = false;
  bool have_entry = false;
  // Stores the entry read so far and resets the state for the next one. The header drops out here
  // because its msgid is empty, and a repeated key keeps the later entry.
  auto finish = [&] {
    if (have_entry && !key.empty())
      entries[key] = {text, fuzzy};
    key.clear();
    text.clear();
    fuzzy = false;
    have_entry = false;
    field = nullptr;
  };
  auto unquote = [](const std::string& quoted) {
    std::string out;
    // Starts after the opening quote and stops before the closing one. The second bound, i + 2,
    // keeps a backslash from taking the closing quote as its partner. An escape other than \n and
    // \t yields the character itself, which covers \" and \\.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] == '\\' && i + 2 < quoted.size()) {
        const char c = quoted[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        out += quoted[i];
      }
    }
    return out;
  };
  while (std::getline(in, line)) {
    bool obsolete = false;
    // With the prefix gone, an obsolete line runs through the same branches as a live one,
    // continuation lines included.
    if (line.rfind("#~ ", 0) == 0) {
      line = line.substr(3);
      obsolete = true;
    }
    if (line.rfind("#,", 0) == 0) {
      // Flags stand before their msgid, so the previous entry is closed first; finish() clears
      // `fuzzy`, and the other order would lose the flag just read.
      finish();
      fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgid ", 0) == 0) {
      // Closes an entry that no blank line ended. After a "#," line there is no open entry, and
      // calling finish() regardless would wipe that line's flag.
      if (have_entry)
        finish();
      have_entry = true;
      fuzzy = fuzzy || obsolete;
      key = unquote(line.substr(6));
      field = &key;
    } else if (line.rfind("msgstr ", 0) == 0) {
      text = unquote(line.substr(7));
      field = &text;
    } else if (!line.empty() && line[0] == '"' && field) {
      *field += unquote(line);
    } else if (line.empty()) {
      // A blank line ends an entry, and the call after the loop stores the last one when the file
      // ends without a blank line.
      finish();
    }
  }
  finish();
  return entries;
}

// The placeholders of a text, such as {0} and {n}, in order of their names.
std::multiset<std::string> placeholders(const std::string& text) {
  static const std::regex mark(R"(\{[A-Za-z0-9_]*\})");
  // A multiset, so the order in a sentence is free but the count is not: "{0} of {1}" matches "{1}
  // / {0}", while "{0} {0}" does not match "{0}".
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator();
       ++it)
    found.insert(it->str());
  return found;
}

TEST(Translations, TheTemplateListsExactlyTheTextsTheCodeAsksFor) {
  // The process id keeps test processes running at the same time from writing to the same file.
  const std::filesystem::path fresh =
      std::filesystem::temp_directory_path() / ("po-texts-" + std::to_string(::getpid()) + ".pot");
  const std::string command =
      std::string(PO_SOURCE_DIR) + "/scripts/extract-texts '" + fresh.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::set<std::string> asked, listed;
  for (const auto& [key, entry] : read_po(fresh)) asked.insert(key);
  std::filesystem::remove(fresh);
  for (const auto& [key, entry] : read_po(kSources / "pumpkin-orbit.pot")) listed.insert(key);
  EXPECT_EQ(asked, listed) << "run scripts/update-translations and translate the new texts";
  // Two empty sets would compare equal above, so this catches an extraction that finds nothing.
  EXPECT_GT(asked.size(), 50u) << "the extraction found (almost) nothing";
}

TEST(Translations, EveryLanguageTranslatesEveryTextWithTheSamePlaceholders) {
  const auto keys = read_po(kSources / "pumpkin-orbit.pot");
  for (std::string_view code : kLanguages) {
    // The default language has no PO file: its texts are the keys themselves.
    if (code == kDefaultLanguage)
      continue;
    SCOPED_TRACE(std::string(code));
    const auto po = read_po(kSources / (std::string(code) + ".po"));
    for (const auto& [key, unused] : keys) {
      const auto it = po.find(key);
      // ASSERT, since the checks below dereference the iterator.
      ASSERT_NE(it, po.end()) << "no entry for \"" << key << "\"";
      EXPECT_FALSE(it->second.text.empty()) << "\"" << key << "\" is untranslated";
      EXPECT_FALSE(it->second.fuzzy) << "\"" << key << "\" is marked fuzzy";
      EXPECT_EQ(placeholders(it->second.text), placeholders(key)) << "\"" << key << "\"";
    }
    // The reverse direction: read_po keeps "#~" entries, so an obsolete leftover whose key has
    // left the template fails here too.
    for (const auto& [key, entry] : po)
      EXPECT_TRUE(keys.count(key)) << "\"" << key << "\" is no longer asked for";
  }
}

TEST(Translations, TheGameNameStaysAsItIs) {
  for (std::string_view code : kLanguages) {
    if (code == kDefaultLanguage)
      continue;
    const auto po = read_po(kSources / (std::string(code) + ".po"));
    ASSERT_TRUE(po.count("Pumpkin Orbit")) << code;
    EXPECT_EQ(po.at("Pumpkin Orbit").text, "Pumpkin Orbit") << code;
  }
}

TEST(Translations, TheShippedLanguagesAreTheTranslationFilesPlusEnglish) {
  // English is put in by hand because no .po file stands for it.
  std::set<std::string> files{std::string(kDefaultLanguage)};
  for (const auto& entry : std::filesystem::directory_iterator(kSources)) {
    if (entry.path().extension() == ".po")
      files.insert(entry.path().stem().string());
  }
  EXPECT_EQ(files, std::set<std::string>(kLanguages.begin(), kLanguages.end()));
}

TEST(Translations, TheGameReadsEachCompiledCatalogueAsItsSourceSays) {
  MemoryDebugLog log;
  CatalogueLocalisation localisation(kCompiled, log);
  for (std::string_view code : kLanguages) {
    if (code == kDefaultLanguage)
      continue;
    SCOPED_TRACE(std::string(code));
    // use() returns the language now in effect, so a catalogue that fails to load shows up here as
    // "en".
    ASSERT_EQ(localisation.use(std::string(code)), code);
    const auto po = read_po(kSources / (std::string(code) + ".po"));
    for (const auto& [key, entry] : po)
      EXPECT_EQ(localisation.text(key), entry.text) << "\"" << key << "\"";
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(CatalogueLocalisation, EnglishAndMissingTextsShowTheKey) {
  MemoryDebugLog log;
  CatalogueLocalisation localisation(kCompiled, log);
  EXPECT_EQ(localisation.language(), "en");
  EXPECT_EQ(localisation.text("Play"), "Play");
  localisation.use("de");
  EXPECT_EQ(localisation.text("Play"), "Spielen");
  EXPECT_EQ(localisation.text("A text nobody translated"), "A text nobody translated");
  localisation.use("en");
  EXPECT_EQ(localisation.text("Play"), "Play") << "switching back drops the catalogue";
}

TEST(CatalogueLocalisation, ALanguageWithoutACatalogueShowsEnglishWithALogLine) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("po-mo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Two ways to fail with one outcome: "sv" has no file at all, "fr" has one that cannot be
  // parsed. The temporary stream closes at the end of the statement, so the bytes are on disk
  // before use() reads them.
  std::ofstream(folder / "fr.mo") << "not a catalogue";
  MemoryDebugLog log;
  CatalogueLocalisation localisation(folder, log);
  for (const char* code : {"sv", "fr"}) {
    SCOPED_TRACE(code);
    // Cleared per language so that the count below covers this use() alone.
    log.clear();
    EXPECT_EQ(localisation.use(code), "en");
    EXPECT_EQ(localisation.text("Play"), "Play");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(std::string("\"") + code + "\""), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

TEST(CatalogueLocalisation, ThePlayersChoiceIsStoredAndReportedOnlyWhenItChanges) {
  MemoryDebugLog log;
  SettingsFile settings({}, log);
  CatalogueLocalisation localisation(kCompiled, log);
  localisation.system_language = "ru";
  std::vector<std::string> changes;
  localisation.on_change = [&changes](const std::string& code) { changes.push_back(code); };
  localisation.choose("pl", settings);
  // The same choice again must add nothing to `changes`.
  localisation.choose("pl", settings);
  EXPECT_EQ(settings.settings().language, "pl");
  EXPECT_EQ(localisation.text("Play"), "Graj");
  // A language without texts is still stored (a later build may ship it) but shows English.
  localisation.choose("sv", settings);
  EXPECT_EQ(settings.settings().language, "sv");
  // "System" is stored as no choice and shows the system's language.
  localisation.choose("", settings);
  EXPECT_EQ(settings.settings().language, "");
  EXPECT_EQ(localisation.language(), "ru");
  // The callback gets the language shown, not the one stored: "pl" once for two calls, "en" for
  // the stored "sv", "ru" for the empty choice.
  EXPECT_EQ(changes, (std::vector<std::string>{"pl", "en", "ru"}));
}

}  // namespace
}  // namespace po
