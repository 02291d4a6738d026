/*
 * Hands physics the colliders of one throwaway copy per template, first as built and then, for
 * pulsing kinds, at the pulse's three sizes, so their outlines are prepared ahead of use.
 */
#include "scenes/FallingOutlines.h"

#include <optional>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "gameplay/HazardMotion.h"
#include "gameplay/LampRandom.h"
#include "gameplay/ViliScr.h"

namespace po::scenes {

void prepare_outlines(engine::Physics& physics, const engine::Object& container,
                      const std::vector<engine::Template>& templates) {
  for (const engine::Template& make : templates) {
    engine::World scratch;
    engine::Object& stand_in = scratch.create_object(container.name());
    stand_in.set_local_scale(container.world_scale());
    engine::Object& copy = make(scratch);
    // As the spawner does it.
    copy.set_parent(&stand_in, /*keep_world=*/true);
    auto prepare = [&physics, &scratch] {
      // Inactive ones too: a part may come into play later (an arrow once shot, say).
      for (const auto& o : scratch.objects()) {
        for (const engine::Collider* c : o->get_all<engine::Collider>())
          physics.prepare_outlines(*c);
      }
    };
    prepare();
    std::optional<SizePulse> pulse;
    if (copy.get<LampRandom>())
      pulse = LampRandom::kPulse;
    else if (copy.get<ViliScr>())
      pulse = ViliScr::kPulse;
    if (!pulse)
      continue;
    // Resizes the same copy each time, so prepare must follow every set_size.
    for (const float size : {pulse->a, pulse->b, pulse->full}) {
      set_size(copy, size);
      prepare();
    }
  }
}

}  // namespace po::scenes
