/*
 * Fills in burst definitions and hangs particle systems on an object tree, one to an object, so
 * several can layer into one effect.
 */
#include "scenes/EffectKit.h"

#include <utility>

#include "engine/Object.h"
#include "engine/World.h"
#include "scenes/SceneKit.h"

namespace po::scenes {

engine::ParticleSystem::Def one_shot(int burst) {
  engine::ParticleSystem::Def d;
  d.rate = 0;
  d.burst = burst;
  d.max_particles = burst;
  d.looping = false;
  d.duration = 0.05f;
  d.spread = 360;
  return d;
}

engine::ParticleSystem& add_part(engine::World& world, engine::Object& root, const char* name,
                                 int order, engine::ParticleSystem::Def def) {
  // Tested before the add below: the first call finds no system and takes root, the next finds
  // that one and makes a child.
  engine::Object& o = root.get<engine::ParticleSystem>() ? world.create_object(name, &root) : root;
  auto& particles = o.add<engine::ParticleSystem>();
  particles.def = std::move(def);
  particles.sorting_layer = kFront;
  particles.order = order;
  return particles;
}

}  // namespace po::scenes
