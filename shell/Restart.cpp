#include "shell/Restart.h"

#include "engine/World.h"
#include "platform/Platform.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/SceneIndex.h"

namespace po {

void Restart::Rest() {
  GoogleAdsInitialize* ads = GetAdds::Get(world());
  if (!ads) {
    debug_log(world()).write("Restart: no advertising controller; loading the play scene directly");
    world().load_scene(kPlayScene);
    return;
  }
  // A continue carries its seconds over in `time`; a restart is a fresh run.
  ads->time = 0;
  ads->GameOver();
}

}  // namespace po
