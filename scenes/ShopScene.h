#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The upgrades shop (kShopScene): the wallet's bar, a card for each power-up (its picture, its
// level and how far it has come, what the next level gives, the buy button with its price) and
// the way back: "Back" and the back key lead to the start scene.
void build_shop_scene(engine::World& world);

}  // namespace po::scenes
