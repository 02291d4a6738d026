/*
 * Keeps one language in use at a time, with its catalogue loaded whenever that language is not
 * English. Lookups fall back to the key itself, so a missing catalogue or entry still yields text.
 */
#include "platform/CatalogueLocalisation.h"

#include <utility>

#include "platform/LanguageChoice.h"

namespace po {

CatalogueLocalisation::CatalogueLocalisation(std::filesystem::path folder, DebugLog& log)
    : folder_(std::move(folder)), log_(log) {}

const std::string& CatalogueLocalisation::use(const std::string& code) {
  // English is restored first, so each early return below leaves language and catalogue in
  // agreement.
  language_ = kDefaultLanguage;
  catalogue_.reset();
  if (code == kDefaultLanguage)
    return language_;
  const std::filesystem::path path = folder_ / (code + ".mo");
  std::string why;
  catalogue_ = MoCatalogue::load(path.string(), &why);
  if (!catalogue_) {
    log_.write("Localisation: cannot use the texts of \"" + code + "\" (" + why +
               "); showing English");
    return language_;
  }
  language_ = code;
  return language_;
}

void CatalogueLocalisation::choose(const std::string& code, SettingsFile& settings) {
  // The choice is stored as given, even if its catalogue then fails to load or it is empty.
  Settings next = settings.settings();
  next.language = code;
  settings.change(next);
  // A copy, because use() overwrites the member.
  const std::string before = language_;
  use(code.empty() ? system_language : code);
  if (language_ != before && on_change)
    on_change(language_);
}

std::string CatalogueLocalisation::text(std::string_view key) const {
  if (catalogue_) {
    if (const std::string* found = catalogue_->find(key))
      return *found;
  }
  return std::string(key);
}

}  // namespace po
