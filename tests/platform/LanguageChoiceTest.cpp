/*
 * Pins down how a language is picked from a command-line flag, a stored choice and four locale
 * settings. One table checks how a locale name is cut down to its language; a second runs whole
 * requests through choose_language and compares both the code and the source it names. The last
 * test checks the notes left behind by languages that cannot be shown.
 */
#include "platform/LanguageChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace po {
namespace {

TEST(LanguageChoice, ALocaleNameGivesItsLanguage) {
  // The language is the part before the underscore, dot or at sign, in lower case, so PL_pl gives
  // pl. C with or without a charset, POSIX and the empty name give an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "de"},
      {"pt_BR", "pt"},
      {"ru_RU.KOI8-R", "ru"},
      {"fr", "fr"},
      {"it_IT@euro", "it"},
      {"PL_pl", "pl"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"C.utf8", ""},
      {"POSIX", ""},
      {"", ""},
  };
  for (const auto& [locale, language] : cases)
    EXPECT_EQ(language_of_locale(locale), language) << locale;
}

struct Case {
  const char* name;
  LanguageRequest request;
  const char* code;
  const char* source;
};

TEST(LanguageChoice, FollowsTheOverrideThenTheStoreThenTheSystem) {
  // The four strings are LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, as the sources
  // expected below show; an empty one counts as not set.
  const LanguageEnvironment german{"de", "", "", ""};
  const Case cases[] = {
      {"nothing set", {}, "en", "default"},
      {"LANGUAGE first",
       {.environment = {"pl", "fr_FR.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}},
       "pl",
       "LANGUAGE"},
      {"LANGUAGE's first shipped entry",
       {.environment = {"xx:sv_SE:ru", "", "", ""}},
       "ru",
       "LANGUAGE"},
      {"LANGUAGE counts under the C locale",
       {.environment = {"de", "C", "", ""}},
       "de",
       "LANGUAGE"},
      {"LC_ALL before LC_MESSAGES and LANG",
       {.environment = {"", "fr_FR.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}},
       "fr",
       "LC_ALL"},
      {"LC_MESSAGES before LANG",
       {.environment = {"", "", "es_ES.UTF-8", "it_IT.UTF-8"}},
       "es",
       "LC_MESSAGES"},
      {"LANG last", {.environment = {"", "", "", "it_IT.UTF-8"}}, "it", "LANG"},
      {"a set LC_ALL hides LANG, even as C",
       {.environment = {"", "C.UTF-8", "", "de_DE.UTF-8"}},
       "en",
       "default"},
      {"the stored choice beats the system",
       {.stored = "pt", .environment = german},
       "pt",
       "stored"},
      {"--language beats the store",
       {.command_line = "ru", .stored = "pt", .environment = german},
       "ru",
       "--language"},
      {"--language takes a locale name", {.command_line = "pl_PL.UTF-8"}, "pl", "--language"},
      {"headless ignores the store and the system",
       {.stored = "pt", .environment = german, .headless = true},
       "en",
       "default"},
      {"headless still takes --language",
       {.command_line = "de", .headless = true},
       "de",
       "--language"},
      {"an unknown --language shows English",
       {.command_line = "xx", .stored = "fr"},
       "en",
       "default"},
      {"an unknown stored choice goes on to the system",
       {.stored = "klingon", .environment = german},
       "de",
       "LANGUAGE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LanguageChoice choice = choose_language(c.request);
    EXPECT_EQ(choice.code, c.code);
    EXPECT_EQ(choice.source, c.source);
  }
}

TEST(LanguageChoice, AnUnknownLanguageEndsInEnglishWithALogLine) {
  const LanguageChoice from_flag = choose_language({.command_line = "xx"});
  EXPECT_EQ(from_flag.code, "en");
  ASSERT_EQ(from_flag.notes.size(), 1u);
  EXPECT_NE(from_flag.notes[0].find("\"xx\" (from --language)"), std::string::npos);

  const LanguageChoice from_system =
      choose_language({.stored = "xx", .environment = {"", "", "", "sv_SE.UTF-8"}});
  EXPECT_EQ(from_system.code, "en");
  // Notes follow the order in which the sources were tried: the stored xx first, then LANG, whose
  // value is quoted in full and not cut down to sv.
  ASSERT_EQ(from_system.notes.size(), 2u);
  EXPECT_NE(from_system.notes[0].find("\"xx\" (from stored)"), std::string::npos);
  EXPECT_NE(from_system.notes[1].find("\"sv_SE.UTF-8\" (from LANG)"), std::string::npos);
  // The C locale names no language: nothing to report.
  EXPECT_TRUE(choose_language({.environment = {"", "C", "", ""}}).notes.empty());
}

}  // namespace
}  // namespace po
