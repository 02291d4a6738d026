#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/DebugLog.h"
#include "platform/Localisation.h"
#include "platform/MoCatalogue.h"
#include "platform/SettingsFile.h"

namespace po {

// The game's localisation: English keys, and for any other language the compiled catalogue
// `<folder>/<code>.mo` built from assets/translations/<code>.po.
class CatalogueLocalisation final : public Localisation {
 public:
  CatalogueLocalisation(std::filesystem::path folder, DebugLog& log);

  // Switches to `code`. A language without a readable catalogue leaves English in place and
  // logs why; the return value is the language now in use.
  const std::string& use(const std::string& code);
  const std::string& language() const { return language_; }
  // The player's own choice: a language code, or empty to follow the system's language. Kept
  // in the settings file so that later starts use it, then used; `on_change` hears of the
  // language now in use when it differs from before.
  void choose(const std::string& code, SettingsFile& settings);

  // Set by the app: reports a change of language (the event log's "language" event).
  std::function<void(const std::string&)> on_change;
  // Set by the app: what following the system means for this launch (English headless).
  std::string system_language = "en";

  // The translation of `key`, or `key` itself (English, or a text the catalogue lacks).
  std::string text(std::string_view key) const override;

 private:
  std::filesystem::path folder_;
  DebugLog& log_;
  std::string language_ = "en";
  // Empty while English is in use.
  std::optional<MoCatalogue> catalogue_;
};

}  // namespace po
