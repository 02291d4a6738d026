#include "engine/FontFiles.h"

#include <fontconfig/fontconfig.h>

namespace engine {

namespace {

// Names as fontconfig matches them; it substitutes a near face when the named one is missing.
constexpr const char* kFontNames[2] = {"DejaVu Sans", "DejaVu Sans:bold"};

}  // namespace

// Asks fontconfig for both faces at once and lets it go: its configuration and font lists take
// memory that nothing needs once the two files are known. The installed faces serve every
// build of the game, so the asset folder holds none.
std::array<std::string, 2> find_font_files(const std::string& /*asset_root*/) {
  std::array<std::string, 2> found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config)
    return found;
  for (int face = 0; face < 2; ++face) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontNames[face]));
    if (!pattern)
      continue;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found[face] = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return found;
}

std::string font_not_found(int face) {
  return std::string("fontconfig found no font for '") + kFontNames[face] + "'";
}

}  // namespace engine
