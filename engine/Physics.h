#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/ObjectId.h"
#include "engine/System.h"

class b2Body;
class b2PolygonShape;
class b2World;

namespace engine {

class Collider;
struct ColliderShape;
class Object;
class RigidBody;

struct PhysicsDef {
  Vec2 gravity{0, -9.81f};
  int velocity_iterations = 8;
  int position_iterations = 3;
};

// The 2D physics world (Box2D underneath) and the system that runs it once per frame.
//
// The application registers it with `world.add_system(physics)` and
// `world.services().provide(physics)`; RigidBodies and Colliders look it up there when they
// are created and do nothing when it is missing. It must serve one world only.
//
// Each physics phase: bring bodies and fixtures up to date with their behaviours' fields,
// move every body whose object was moved by someone else to its object, step once by the
// world's fixed delta, write the poses of bodies that moved by themselves back to their
// objects, and then call the collision-begin hooks of the contacts that began in the step.
// Hooks never run inside the step, so they may create, move and destroy freely.
//
// Objects have collision layers 0..31; by default every layer collides with every other.
class Physics : public System {
 public:
  static constexpr int kLayerCount = 32;

  explicit Physics(PhysicsDef def = {});
  // May go before the world's objects (after leaving its systems): the RigidBodies and
  // Colliders still around turn inert.
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void physics_phase(World& world) override;

  Vec2 gravity() const;
  void set_gravity(Vec2 gravity);
  // Symmetric: whether objects on layers `a` and `b` touch. Existing contacts between layers
  // that stop colliding end in the next step.
  void set_layers_collide(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // The collider (triggers included) under a world point, as of the last physics phase; the
  // earliest created wins where several overlap. Only colliders taking part in the
  // simulation are found.
  Collider* overlap_point(Vec2 world_point) const;
  // Every collider under the point, earliest created first.
  std::vector<Collider*> overlap_point_all(Vec2 world_point) const;

  // True only while the simulation steps; no game hook ever sees it true.
  bool stepping() const;

  // Builds Box2D's polygons for the collider's pieces as they stand now (shaped by the
  // transforms from its object up to the nearest one with a RigidBody, and that one's scale)
  // and keeps them for good, so that a collider later shaped the same, bit for bit, finds them
  // made. The collider may belong to another world, one without physics (a copy of a template
  // made only to be measured): nothing of it enters the simulation. Pieces Box2D could not use
  // are left. Returns how many polygons it had to build (none when all were kept already).
  int prepare_outlines(const Collider& collider);

 private:
  friend class Collider;
  friend class RigidBody;
  // Hears Box2D's contacts and asks our layer matrix whether fixtures may touch (Box2D's own
  // filter bits hold only 16 layers).
  class ContactListener;

  // A pair of colliders by registration order, lower first.
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  // A contact that began in the step, earlier-registered collider first. The colliders stay
  // alive until the frame's end, when deferred destruction runs.
  struct Begin {
    ObjectId a;
    ObjectId b;
    Collider* collider_a;
    Collider* collider_b;
  };

  void add_body(RigidBody& body);
  void remove_body(RigidBody& body);
  void add_collider(Collider& collider);
  void remove_collider(Collider& collider);

  // Frame steps, in order.
  void update_body(RigidBody& body);
  void update_collider(Collider& collider);
  // Whether the collider's pieces would come out as last worked out: the same local pieces,
  // offset, objects and transform revisions up to the body's object, and that object's scale.
  bool built_from_same(Collider& collider, const Object& body_object);
  void remember_inputs(Collider& collider, const Object& body_object);
  void rebuild_fixtures(Collider& collider, b2Body& body, RigidBody* owner,
                        std::vector<ColliderShape> shapes);
  // Gives the built fixtures the new pieces in place when they match one to one (same count,
  // each usable and of its fixture's kind and number of corners): their contacts carry on as
  // they are. False, with the fixtures as they were, when they do not (a rebuild is due).
  bool reshape_fixtures(Collider& collider, b2Body& body, RigidBody* owner,
                        const std::vector<ColliderShape>& shapes);
  // Box2D's polygon for a usable piece, or null: built once for each outline (Box2D works out
  // the hull, centroid and normals) and kept; a prepared one is kept for good.
  struct KeptPolygon {
    const b2PolygonShape* polygon;
    bool built;  // now, by this call
  };
  KeptPolygon keep_polygon(const ColliderShape& shape, bool prepared);
  const b2PolygonShape* polygon_shape(const ColliderShape& shape) {
    return keep_polygon(shape, false).polygon;
  }
  void update_fixtures_in_place(Collider& collider, b2Body& body);
  void apply_mass(RigidBody& body);
  void sync_body(RigidBody& body, float dt);
  void sync_own_body(Collider& collider);
  void write_back(RigidBody& body);
  void dispatch_begins(World& world);

  RigidBody* owner_of(const Collider& collider) const;
  void detach(Collider& collider);
  void destroy_fixtures(Collider& collider);
  // Detaches a collider from a body that is about to be destroyed with its fixtures.
  void forget_fixtures(Collider& collider);

  // Contact bookkeeping, fed by the listener.
  void contact_began(Collider& a, Collider& b);
  void contact_ended(const Collider& a, const Collider& b);
  static Pair pair_of(const Collider& a, const Collider& b);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactListener> listener_;
  int velocity_iterations_;
  int position_iterations_;
  bool in_step_ = false;
  std::array<std::uint32_t, kLayerCount> masks_;

  // Registered behaviours, in registration order.
  std::vector<RigidBody*> bodies_;
  std::unordered_map<const Object*, RigidBody*> body_of_;
  std::vector<Collider*> colliders_;
  std::uint64_t next_order_ = 1;

  // Touching fixture contacts per collider pair: a pair's touching episode begins when its
  // count leaves zero, however many pieces touch.
  std::map<Pair, int> touching_;
  // Pairs whose contacts physics itself broke to rebuild a fixture; touching again within
  // the next step continues the episode instead of beginning a new one.
  std::set<Pair> suspended_;
  bool rebuilding_ = false;
  // Begins collected in the current step, once per pair.
  std::vector<Begin> begins_;
  std::set<Pair> began_this_step_;

  // Polygons built, by the bits of their points: every copy of a template, and a pulsing hazard
  // at each of its sizes, gives the same few outlines again. Those prepared ahead outlast the
  // ones a frame built (a head cut into pieces of its own at every death, say).
  struct PolygonCache;
  std::unique_ptr<PolygonCache> polygons_;

  // Scratch space of the frame steps, kept to spare allocations.
  std::vector<ColliderShape> local_shapes_;
  struct Frozen {
    RigidBody* rb;
    Vec2 position;
  };
  std::vector<Frozen> frozen_;
  std::vector<std::pair<int, RigidBody*>> by_depth_;
};

}  // namespace engine
