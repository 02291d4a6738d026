#pragma once

#include <vector>

#include "engine/World.h"

namespace engine {
class Physics;
}

namespace po::scenes {

// Has `physics` build the Box2D outlines of what each of `templates` makes, at every size a copy
// of it takes in a run: as its template builds it and, for a pulsing hazard (LampRandom,
// ViliScr), at each size of its pulse. Box2D works out a convex hull, a centroid and normals for
// each outline once; done as the play scene loads, neither the first copy of a kind nor its
// first pulse to a new size pays for that in a frame.
//
// Each template is built once into a world of its own, without physics, under a stand-in for
// `container` (where the spawner puts every copy) of the same scale: its pieces come out as a
// copy's do, bit for bit, and the play scene's world, its objects and its random draws are left
// as they were.
void prepare_outlines(engine::Physics& physics, const engine::Object& container,
                      const std::vector<engine::Template>& templates);

}  // namespace po::scenes
