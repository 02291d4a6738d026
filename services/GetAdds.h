#pragma once

namespace engine {
class World;
}

namespace po {

class GoogleAdsInitialize;

// How every component reaches the advertising controller.
class GetAdds {
 public:
  GetAdds() = delete;

  // The controller on the active object named "GoogleAds"; null when there is none (the start
  // scene was never loaded). Searches at every call and caches nothing, so it never hands out
  // a controller that has been destroyed.
  static GoogleAdsInitialize* Get(engine::World& world);
};

}  // namespace po
