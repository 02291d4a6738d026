#include "platform/LanguageChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace po {

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool is_shipped_language(std::string_view code) {
  return std::find(kLanguages.begin(), kLanguages.end(), code) != kLanguages.end();
}

std::string language_of_locale(std::string_view locale) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "C" || language == "POSIX")
    return "";
  std::string code;
  for (char c : language) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

LanguageEnvironment LanguageEnvironment::from_process() {
  return {env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG")};
}

LanguageChoice choose_language(const LanguageRequest& request) {
  LanguageChoice choice;
  // True when `wanted` names a shipped language; otherwise notes why it was passed over.
  auto take = [&choice](std::string_view wanted, std::string_view source) {
    const std::string code = language_of_locale(wanted);
    if (is_shipped_language(code)) {
      choice.code = code;
      choice.source = source;
      return true;
    }
    if (!code.empty())
      choice.notes.push_back("Localisation: no texts in \"" + std::string(wanted) + "\" (from " +
                             std::string(source) + "); trying the next choice");
    return false;
  };
  // An explicit request for this run that cannot be met shows English rather than some other
  // choice the player did not ask for now.
  if (request.command_line) {
    if (!take(*request.command_line, "--language")) {
      choice.code = kDefaultLanguage;
      choice.source = "default";
    }
    return choice;
  }
  if (!request.headless) {
    if (!request.stored.empty() && take(request.stored, "stored"))
      return choice;
    const LanguageEnvironment& e = request.environment;
    std::string_view list = e.language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (take(list.substr(0, colon), "LANGUAGE"))
        return choice;
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    // As the C library does, the first of these that is set is the locale; the later ones are
    // not consulted.
    if (!e.lc_all.empty()) {
      if (take(e.lc_all, "LC_ALL"))
        return choice;
    } else if (!e.lc_messages.empty()) {
      if (take(e.lc_messages, "LC_MESSAGES"))
        return choice;
    } else if (!e.lang.empty() && take(e.lang, "LANG")) {
      return choice;
    }
  }
  choice.code = kDefaultLanguage;
  choice.source = "default";
  return choice;
}

}  // namespace po
