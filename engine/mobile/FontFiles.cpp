#include "engine/FontFiles.h"

#include <SDL.h>

namespace engine {

namespace {

// The faces the build packs beside the sprites (cmake/Assets.cmake); a phone has no font
// service the game could ask for them.
constexpr const char* kFontFiles[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};

}  // namespace

// Each face is tried through SDL_RWops, which reads a file on disk as well as one packed inside
// an Android package (where SDL reads a relative path from the package's assets), so a face that
// would not open is left out here and its texts draw as placeholders, said once at the first.
std::array<std::string, 2> find_font_files(const std::string& asset_root) {
  std::array<std::string, 2> found;
  for (int face = 0; face < 2; ++face) {
    const std::string path =
        asset_root + (asset_root.empty() || asset_root.back() == '/' ? "" : "/") + kFontFiles[face];
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
      SDL_RWclose(file);
      found[face] = path;
    }
  }
  return found;
}

std::string font_not_found(int face) {
  return std::string("no font file ") + kFontFiles[face] + " among the assets";
}

}  // namespace engine
