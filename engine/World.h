#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameClock.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Services.h"
#include "engine/System.h"
#include "engine/WallClock.h"

namespace engine {

class EventLog;
class World;

// A recipe that builds an object tree; "creating a copy of a template" calls it. The
// returned object is the root of what it built.
using Template = std::function<Object&(World&)>;
// Builds a scene's objects into the world.
using SceneBuilder = std::function<void(World&)>;

// A reference to an object that may be destroyed before the holder is: it resolves to null
// from the moment the object is gone.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  explicit ObjectHandle(const Object& object) : world_(&object.world()), id_(object.id()) {}
  Object* get() const;
  explicit operator bool() const { return get() != nullptr; }

 private:
  World* world_ = nullptr;
  ObjectId id_ = kNoObject;
};

struct WorldDef {
  double step_seconds = 1.0 / 60.0;
  std::uint64_t seed = 1;
};

// Everything that lives in the game at one time: the objects of the loaded scene plus the
// survivors of earlier loads, the clocks, the random sources and the frame loop.
//
// One frame, in order: started hooks of new objects; the systems' input phase (UI pointer
// events), then started hooks of objects its handlers made; the physics phase (step, then
// collision-begin hooks from the collected contacts); per-frame hooks; resumed sequences;
// after-everything hooks; deferred destruction, behaviour removal and scene load. Rendering is not
// part of the world's frame.
class World {
 public:
  explicit World(WorldDef def = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Clocks and randomness.
  const GameClock& clock() const { return clock_; }
  std::int64_t frame() const { return clock_.frame(); }
  double time() const { return clock_.time(); }
  double delta_time() const { return clock_.step(); }
  // The wall clock; by default the machine's.
  const WallClock& wall_clock() const { return *wall_clock_; }
  void set_wall_clock(const WallClock& clock) { wall_clock_ = &clock; }
  // Gameplay randomness: the same seed and inputs give the same run.
  Random& random() { return random_; }
  // Randomness for looks only (particles, shakes), so effects never change a run.
  Random& cosmetic_random() { return cosmetic_random_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Services& services() { return services_; }
  // Dots per inch of the display the game is shown on, as the game set it (0: unknown).
  float display_density() const { return display_density_; }
  void set_display_density(float dpi) { display_density_ = dpi; }

  // The event log (may be absent). Events carry the current frame.
  void set_event_log(EventLog* log) { event_log_ = log; }
  bool events_enabled() const { return event_log_ != nullptr; }
  void emit(std::string_view event,
            nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  // A place in the event log for events of this frame that can only be emitted later (see
  // EventLog); 0 without a log.
  std::uint64_t keep_event_place();
  // Runs `emitting` with every event it emits going into `place`, dated with the place's frame,
  // then gives the place up. An empty function only gives it up.
  void fill_event_place(std::uint64_t place, const std::function<void()>& emitting);

  // Objects. A new object's behaviours get their created hook when the building code is done:
  // at the end of `instantiate` or a scene build, or at once for objects made outside both.
  Object& create_object(std::string name, Object* parent = nullptr);
  Object& instantiate(const Template& recipe, Object* parent = nullptr);
  // Copies of `recipe`, a plain function that builds one object without children, are kept
  // when they are destroyed and come back as its next copies instead of being built anew: for an
  // effect made by the dozen in one frame. A kept copy comes back as a new object would: the next
  // id, after every other object; its fields as an object's are when made (its name aside), no
  // parent, and its behaviours, in their order, to be created and started again as new ones.
  // Before that `renew` gets it, to do to it and its behaviours what the recipe does (a
  // behaviour's fields and what it gathered as it ran), so that it is what the recipe would
  // build now. A copy that was given children, or gained or lost a behaviour once made, is not
  // kept, nor more than `most` at a time. A scene load forgets every kept copy and what is kept:
  // a scene asks for it as it is built. Only for behaviours whose hooks may run again on the same
  // behaviour (particle systems, sprites), never one that signs up somewhere as it is created and
  // leaves as it is freed (a rigid body, a collider): a kept copy's behaviours are not freed.
  // `ready` copies are built at once and kept, never seen in the world, for the first ones asked.
  void keep_copies(const Template& recipe, std::function<void(Object&)> renew,
                   std::size_t most = 16, std::size_t ready = 0);
  // Deferred to the end of this frame, or of the frame in which `after_seconds` have passed.
  // Destroys the object's descendants too.
  void destroy(Object& object, double after_seconds = 0);
  Object* get(ObjectId id) const;
  // Lookups see active objects that are not waiting to be destroyed, in creation order.
  Object* find(std::string_view name) const;
  Object* find_with_tag(std::string_view tag) const;
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_first() const {
    for (const auto& o : objects_) {
      if (o->pending_destroy_ || !o->active())
        continue;
      if (auto* t = o->get<T>())
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_all() const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (o->pending_destroy_ || !o->active())
        continue;
      for (auto* t : o->get_all<T>()) out.push_back(t);
    }
    return out;
  }
  // Every object, in creation order, including inactive ones and those waiting for destruction.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // The single-instance rule, for a created hook: when another live object carries the same
  // tag, this newer one destroys itself and false comes back; otherwise the object is kept
  // across scene loads and true comes back.
  bool keep_single_instance(Object& object);

  // Scenes, by index.
  void register_scene(int index, SceneBuilder builder);
  bool has_scene(int index) const { return scenes_.contains(index); }
  // Inside a frame the load waits for the frame's end; outside one it happens at once.
  void load_scene(int index);
  int current_scene() const { return current_scene_; }
  // How many scene loads have happened, so a frame that had one can be told apart.
  std::uint64_t scene_loads() const { return scene_loads_; }

  // Systems run at fixed points of the frame; the world does not own them.
  void add_system(System& system) { systems_.push_back(&system); }
  void remove_system(System& system);

  // Destroys every object at once, survivors too; for shutting down, outside a frame, while
  // the systems and services the objects use still exist. The event log is let go first.
  void clear();

  // Runs one frame of fixed length.
  void step();
  // While held the game stands still, as an app does under a full-screen overlay it does not own:
  // game time does not advance, and no physics step, per-frame hook, sequence,
  // after-everything hook or timed destruction runs. Frames still count, new objects still
  // start, the systems' input phase and end of frame still run (so the UI takes presses), and
  // deferred destruction and scene loads still happen.
  void set_held(bool held) { held_ = held; }
  bool held() const { return held_; }
  bool in_frame() const { return in_frame_; }

  // Collision-begin hooks of both objects; called by physics after its step.
  void dispatch_collision_begin(Object& a, Object& b);

 private:
  friend class Behaviour;
  friend class Object;

  void run_created_hooks();
  void run_started_hooks();
  // Bookkeeping that spares the frame from visiting every object and behaviour.
  // The frame's order of behaviours: by object creation, then by when they were added.
  static bool in_frame_order(const Behaviour* a, const Behaviour* b);
  static void insert_in_frame_order(std::vector<Behaviour*>& listed, Behaviour* b);
  void note_unstarted(Object& object);
  static bool waits_to_start(const Object& object);
  void list_started(Behaviour& behaviour);
  void list_sequence_holder(Behaviour& behaviour);
  void forget_doomed_behaviours();
  template <class Hook>
  void call_listed(std::vector<Behaviour*>& listed, std::uint8_t skip_flag, Hook hook);
  void resume_sequences();
  void destroy_pending();
  // Frees what this frame frees of the objects waiting to be freed (Object::set_freed_late):
  // the oldest, if it has waited long enough, and more when too many wait.
  void free_waiting();
  void free_all_waiting();
  void free_first_waiting(std::size_t n);
  void perform_scene_load(int index);
  // Kept copies of one recipe (see keep_copies).
  using Recipe = Object& (*)(World&);
  struct Kept {
    Recipe recipe;
    std::function<void(Object&)> renew;
    std::size_t most;
    std::vector<std::unique_ptr<Object>> copies;
  };
  Kept* kept_for(Recipe recipe);
  static Recipe recipe_of(const Template& recipe);
  Object& bring_back(Kept& kept, Object* parent);
  // Whether a doomed object goes to the copies kept of its recipe instead of being freed.
  bool keep(std::unique_ptr<Object>& doomed);
  void mark_for_destruction(Object& object);
  static bool runs_hooks(const Object& object);

  GameClock clock_;
  SystemWallClock system_wall_clock_;
  const WallClock* wall_clock_;
  Random random_;
  Random cosmetic_random_;
  Input input_;
  Services services_;
  EventLog* event_log_ = nullptr;
  // While fill_event_place runs: the place its events go into.
  std::uint64_t filling_ = 0;
  float display_density_ = 0;

  std::vector<std::unique_ptr<Object>> objects_;
  // The ids of `objects_`, index for index. Ids are handed out in creation order and the list
  // keeps that order, so they ascend and an id is looked up by bisection, with no map node to
  // allocate for each object made (a bomb's blasts make dozens in one frame).
  std::vector<ObjectId> ids_;
  ObjectId next_id_ = 1;
  // Objects whose created hooks are still to run, in creation order.
  std::vector<ObjectId> uncreated_;
  int building_ = 0;  // nesting depth of instantiate / scene builds
  std::uint64_t behaviours_added_ = 0;
  // Active created objects that may have behaviours still to start, in creation order. An
  // inactive one leaves and is noted again when it becomes active; a doomed one leaves before
  // it is freed.
  std::vector<Object*> to_start_;
  // Started behaviours, in the frame's order (creation order of their objects, then the order
  // in which they were added to them), that override the hook; each drops out when it goes
  // away, and the first time the hook turns out not to be overridden.
  std::vector<Behaviour*> frame_hooks_;
  std::vector<Behaviour*> after_frame_hooks_;
  // Behaviours that may hold sequences, in the same order; ones that started their first
  // sequence since the last resume wait in `new_sequence_holders_` until the next one.
  std::vector<Behaviour*> sequence_holders_;
  std::vector<Behaviour*> new_sequence_holders_;
  // Destructions waiting for their time, by due time, those due at the same time in the order
  // asked: a sorted list, as there are few at a time and they come by the dozen (a bomb's
  // blasts), with no node to allocate for each.
  std::vector<std::pair<double, ObjectId>> timed_destroys_;
  // Objects marked for destruction since the last deferred destruction, in the order marked.
  std::vector<Object*> doomed_;
  // Scratch lists of the deferred destruction, kept to spare allocations.
  std::vector<Object*> marked_;
  std::vector<ObjectId> gone_;
  std::vector<std::pair<int, std::size_t>> freeing_order_;
  std::vector<std::unique_ptr<Object>> freeing_;
  // Destroyed objects freed late, out of every list and out of physics, in the order they went
  // (deepest first within a frame); the oldest are freed first.
  struct Waiting {
    std::int64_t went;  // the frame that took it out
    std::unique_ptr<Object> object;
  };
  std::vector<Waiting> waiting_to_free_;
  std::vector<Kept> kept_;
  bool any_pending_destroy_ = false;
  bool any_pending_removal_ = false;

  std::map<int, SceneBuilder> scenes_;
  int current_scene_ = -1;
  int pending_scene_ = -1;
  std::uint64_t scene_loads_ = 0;

  std::vector<System*> systems_;
  bool in_frame_ = false;
  bool held_ = false;
};

}  // namespace engine
