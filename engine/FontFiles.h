#pragma once

#include <array>
#include <string>

namespace engine {

// The files of the two faces texts are drawn in, regular and bold (DejaVu Sans); empty where
// none is found. Touches nothing shared, so any thread may call it. Each target has its own
// way of finding them: the desktop asks fontconfig for the faces the system has installed
// (engine/desktop/), a phone takes the copies packed with the game's assets under
// `<asset_root>/fonts/` (engine/mobile/).
std::array<std::string, 2> find_font_files(const std::string& asset_root);
// What the log says when find_font_files found no file for `face` (0 regular, 1 bold).
std::string font_not_found(int face);

}  // namespace engine
