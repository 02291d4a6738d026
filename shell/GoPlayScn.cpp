/*
 * Routes each play press by a running count held on the advertising controller, not on this
 * button.
 */
#include "shell/GoPlayScn.h"

#include <string>

#include "engine/World.h"
#include "platform/Platform.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"

namespace po {

namespace {
// Presses that still go to the button's own scene.
constexpr int kOwnScenePresses = 3;
}  // namespace

void GoPlayScn::Go() {
  GoogleAdsInitialize* ads = GetAdds::Get(world());
  if (!ads) {
    debug_log(world()).write("GoPlayScn: no advertising controller; loading scene " +
                             std::to_string(sceneId) + " without counting the press");
    world().load_scene(sceneId);
    return;
  }
  ++ads->interadscount;
  // The press is counted before the test, so counts 1 to 3 load sceneId and 4 goes to the
  // controller.
  if (ads->interadscount <= kOwnScenePresses)
    world().load_scene(sceneId);
  else
    ads->GameOver();
}

}  // namespace po
