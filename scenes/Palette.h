#pragma once

#include <cstdint>

#include "engine/Math.h"

namespace po::scenes {

// The game's colours, shared by every scene and panel: a night of deep violet, cream words and
// pumpkin golds.

// Words on the night and on cards: hints, labels, captions.
inline constexpr engine::Color kCream{239, 230, 210, 255};
// The outline that keeps large words readable over the art.
inline constexpr engine::Color kInk{40, 14, 60, 255};
// Titles: the game's name, "Game over", the how-to panel's headings of note.
inline constexpr engine::Color kTitleGold{255, 210, 90, 255};
// The survival time while it counts and the best time.
inline constexpr engine::Color kScoreGold{255, 214, 110, 255};
// A run's time once it is over, and the continue offer's title.
inline constexpr engine::Color kAmber{255, 176, 64, 255};
// Numbers that must stand out on a card.
inline constexpr engine::Color kWhite{255, 255, 255, 255};
// The words printed on the button plates.
inline constexpr engine::Color kButtonLabel{58, 22, 4, 255};

// Cards: an opaque violet face (each card picks its own opacity), a lighter rim, and the fine
// lines drawn on them (inner edges, dividers).
inline constexpr engine::Color kCardFace{26, 15, 61, 255};
inline constexpr engine::Color kCardRim{75, 42, 134, 255};
inline constexpr engine::Color kCardLine{123, 85, 192, 255};

// `colour` at opacity `alpha`.
constexpr engine::Color with_alpha(engine::Color colour, std::uint8_t alpha) {
  colour.a = alpha;
  return colour;
}

}  // namespace po::scenes
