#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/World.h"

namespace po {
class RevardCoinsADD;
}

namespace po::scenes {

// The coins advertisement's button: a wide plate with the advertisement mark, "+100" and a
// coin. Its RevardCoinsADD writes the label and shows the button only while the coins
// advertisement is ready; the caller binds the click.
struct AdCoinsButtonDef {
  engine::Vec2 centre = {};
  engine::Vec2 size = {236, 70};
  int order = 10;
};
RevardCoinsADD& make_ad_coins_button(engine::World& world, engine::Object* parent, std::string name,
                                     const AdCoinsButtonDef& def);

}  // namespace po::scenes
