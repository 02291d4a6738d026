/*
 * Finds the advertising controller by its object's name, so callers must handle null.
 */
#include "services/GetAdds.h"

#include "engine/World.h"
#include "services/GoogleAdsInitialize.h"

namespace po {

GoogleAdsInitialize* GetAdds::Get(engine::World& world) {
  engine::Object* object = world.find("GoogleAds");
  return object ? object->get<GoogleAdsInitialize>() : nullptr;
}

}  // namespace po
