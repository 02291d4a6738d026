#pragma once

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace engine {

// Keeps one object per tag alive across scene loads: a newer copy that arrives with a later
// load of the same scene destroys itself when it is created.
class SingleInstance : public Behaviour {
 public:
  void on_created() override { world().keep_single_instance(object()); }
};

}  // namespace engine
