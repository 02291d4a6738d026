#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

// The languages the game ships, English first: it is the texts' own language and the one every
// other choice falls back to.
inline constexpr std::array<std::string_view, 8> kLanguages = {"en", "de", "fr", "es",
                                                               "it", "pt", "pl", "ru"};
inline constexpr std::string_view kDefaultLanguage = "en";
// The preference-store key of the player's own choice, which overrides the system's language.
inline constexpr std::string_view kLanguagePreference = "language";

bool is_shipped_language(std::string_view code);

// The language part of a locale name: "de_DE.UTF-8@euro" and "de" give "de", "pt_BR" gives
// "pt"; "C", "POSIX", "C.UTF-8" and the empty name give "" (they name no language).
std::string language_of_locale(std::string_view locale);

// The locale variables that choose the language; empty means unset.
struct LanguageEnvironment {
  std::string language{};  // LANGUAGE: a colon-separated list, most wanted first
  std::string lc_all{};
  std::string lc_messages{};
  std::string lang{};

  static LanguageEnvironment from_process();
};

struct LanguageChoice {
  std::string code;
  // Where it came from, for the debug log: "--language", "stored", "system", "default".
  std::string source;
  // Lines for the debug log about requests that could not be met.
  std::vector<std::string> notes;
};

struct LanguageRequest {
  // --language, when given.
  std::optional<std::string> command_line{};
  // The stored choice; empty when the player never made one.
  std::string stored{};
  LanguageEnvironment environment{};
  // Headless runs must look the same on every machine: only --language changes their language.
  bool headless = false;
};

// In order: --language, the stored choice, the system's (LANGUAGE, each of its entries in turn,
// then the first set of LC_ALL, LC_MESSAGES and LANG), English. A --language the game does not
// ship gives English; any other request for one is passed over for the next; each adds a note.
// Unlike the C library's gettext, LANGUAGE counts even when the locale is "C": the game reads its
// own catalogues and needs no installed locale.
LanguageChoice choose_language(const LanguageRequest& request);

}  // namespace po
