#pragma once

#include "engine/World.h"
#include "platform/HouseAdScreen.h"

namespace po::scenes {

// What the house advertisement promotes right now: how many heads are still locked, and up to
// five of them (spread over the collection, so every tier shows) for its row of silhouettes.
HouseAdPromotion house_ad_promotion(engine::World& world);

}  // namespace po::scenes
