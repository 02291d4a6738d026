#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/EventLog.h"

namespace engine {

namespace {
// The cosmetic source is derived from the gameplay seed, so one number reproduces a whole run,
// and drawing from one never shifts the other.
constexpr std::uint64_t kCosmeticSalt = 0xc0ffee5eedULL;
}  // namespace

World::World(WorldDef def)
    : clock_(def.step_seconds),
      wall_clock_(&system_wall_clock_),
      random_(def.seed),
      cosmetic_random_(def.seed ^ kCosmeticSalt) {}

World::~World() {
  // Behaviours may hold handles into other objects; drop them all before the maps go.
  objects_.clear();
}

void World::emit(std::string_view event, nlohmann::ordered_json fields) {
  if (event_log_)
    event_log_->emit(frame(), event, std::move(fields));
}

Object& World::create_object(std::string name, Object* parent) {
  auto owned = std::make_unique<Object>(*this, next_id_++, std::move(name));
  Object& o = *owned;
  by_id_[o.id()] = &o;
  objects_.push_back(std::move(owned));
  if (parent)
    o.set_parent(parent);
  uncreated_.push_back(o.id());
  if (building_ == 0)
    run_created_hooks();
  return o;
}

Object& World::instantiate(const Template& recipe, Object* parent) {
  ++building_;
  Object& root = recipe(*this);
  if (parent)
    root.set_parent(parent);
  --building_;
  if (building_ == 0)
    run_created_hooks();
  return root;
}

void World::run_created_hooks() {
  // A created hook may create objects; they join the end of the queue.
  for (std::size_t i = 0; i < uncreated_.size(); ++i) {
    Object* o = get(uncreated_[i]);
    if (!o)
      continue;
    o->created_ = true;
    for (std::size_t j = 0; j < o->behaviours_.size(); ++j) {
      Behaviour& b = *o->behaviours_[j];
      if (b.created_)
        continue;
      b.created_ = true;
      b.on_created();
    }
  }
  uncreated_.clear();
}

void World::destroy(Object& object, double after_seconds) {
  if (after_seconds > 0) {
    timed_destroys_.emplace(time() + after_seconds, object.id());
    return;
  }
  mark_for_destruction(object);
}

void World::mark_for_destruction(Object& object) {
  if (!object.pending_destroy_) {
    object.pending_destroy_ = true;
    any_pending_destroy_ = true;
    for (auto& b : object.behaviours_) b->stop_all_sequences();
  }
  for (auto* c : object.children_) mark_for_destruction(*c);
}

Object* World::get(ObjectId id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

bool World::runs_hooks(const Object& o) {
  return !o.pending_destroy_ && o.active();
}

Object* World::find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (runs_hooks(*o) && o->name_ == name)
      return o.get();
  }
  return nullptr;
}

Object* World::find_with_tag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (runs_hooks(*o) && o->tag_ == tag)
      return o.get();
  }
  return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (const auto& o : objects_) {
    if (runs_hooks(*o) && o->tag_ == tag)
      out.push_back(o.get());
  }
  return out;
}

bool World::keep_single_instance(Object& object) {
  for (const auto& o : objects_) {
    if (o.get() != &object && !o->pending_destroy_ && o->tag_ == object.tag_) {
      destroy(object);
      return false;
    }
  }
  object.keep_across_loads();
  return true;
}

void World::register_scene(int index, SceneBuilder builder) {
  scenes_[index] = std::move(builder);
}

void World::load_scene(int index) {
  assert(has_scene(index));
  if (in_frame_) {
    pending_scene_ = index;
  } else {
    perform_scene_load(index);
  }
}

void World::perform_scene_load(int index) {
  for (const auto& o : objects_) {
    if (!o->parent_ && !o->survives_)
      mark_for_destruction(*o);
  }
  destroy_pending();
  current_scene_ = index;
  ++building_;
  scenes_.at(index)(*this);
  --building_;
  if (building_ == 0)
    run_created_hooks();
  emit("scene_loaded", {{"index", index}});
}

void World::clear() {
  assert(!in_frame_);
  for (const auto& o : objects_) {
    if (!o->parent_)
      mark_for_destruction(*o);
  }
  destroy_pending();
  timed_destroys_.clear();
}

void World::remove_system(System& system) {
  std::erase(systems_, &system);
}

void World::dispatch_collision_begin(Object& a, Object& b) {
  auto deliver = [](Object& self, Object& other) {
    for (std::size_t i = 0; i < self.behaviours_.size(); ++i) {
      if (!runs_hooks(self) || !runs_hooks(other))
        return;
      Behaviour& beh = *self.behaviours_[i];
      if (beh.started_ && !beh.removed_)
        beh.on_collision_begin(other);
    }
  };
  deliver(a, b);
  deliver(b, a);
}

void World::run_started_hooks() {
  // Objects made by a started hook start in this same pass, before any of them sees a frame.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    if (!o.created_ || !runs_hooks(o))
      continue;
    for (std::size_t j = 0; j < o.behaviours_.size(); ++j) {
      Behaviour& b = *o.behaviours_[j];
      if (b.started_ || b.removed_ || !b.created_)
        continue;
      b.started_ = true;
      b.on_started();
      if (!runs_hooks(o))
        break;
    }
  }
}

void World::step() {
  assert(!in_frame_);
  in_frame_ = true;
  run_created_hooks();
  // New objects start before the input reaches them, so that a button that arrived with a scene
  // load takes a press on its first frame; objects made by input handlers start right after.
  run_started_hooks();
  for (auto* s : systems_) s->input_phase(*this);
  run_started_hooks();
  for (auto* s : systems_) s->physics_phase(*this);

  // Per-frame hooks only for objects that existed when the phase began and have started.
  auto each_started = [this](auto&& hook) {
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Object& o = *objects_[i];
      for (std::size_t j = 0; j < o.behaviours_.size(); ++j) {
        if (!runs_hooks(o))
          break;
        Behaviour& b = *o.behaviours_[j];
        if (b.started_ && !b.removed_)
          hook(b);
      }
    }
  };
  each_started([](Behaviour& b) { b.on_frame(); });
  const std::int64_t f = frame();
  const double t = time();
  each_started([f, t](Behaviour& b) {
    if (!b.sequences_.empty())
      b.resume_sequences(f, t);
  });
  each_started([](Behaviour& b) { b.on_after_frame(); });

  // The one point where objects go away and scenes change.
  while (!timed_destroys_.empty() && timed_destroys_.begin()->first <= t + 1e-6) {
    if (Object* o = get(timed_destroys_.begin()->second))
      mark_for_destruction(*o);
    timed_destroys_.erase(timed_destroys_.begin());
  }
  destroy_pending();
  if (pending_scene_ >= 0) {
    const int index = std::exchange(pending_scene_, -1);
    perform_scene_load(index);
  }
  for (auto* s : systems_) s->end_of_frame(*this);
  in_frame_ = false;
  clock_.advance();
}

void World::destroy_pending() {
  if (any_pending_removal_) {
    any_pending_removal_ = false;
    for (auto& o : objects_) {
      std::erase_if(o->behaviours_, [](const auto& b) { return b->removed_; });
    }
  }
  if (!any_pending_destroy_)
    return;
  any_pending_destroy_ = false;
  // A child made under (or moved under) a doomed object after it was marked goes with it.
  for (auto& o : objects_) {
    if (o->pending_destroy_)
      mark_for_destruction(*o);
  }
  // Detach the doomed from parents that stay.
  std::vector<std::unique_ptr<Object>> doomed;
  for (auto& o : objects_) {
    if (!o->pending_destroy_)
      continue;
    if (o->parent_ && !o->parent_->pending_destroy_)
      std::erase(o->parent_->children_, o.get());
    by_id_.erase(o->id());
  }
  for (auto& o : objects_) {
    if (o->pending_destroy_)
      doomed.push_back(std::move(o));
  }
  std::erase(objects_, nullptr);
  // Free the deepest first, so that no behaviour's destructor meets a freed ancestor.
  auto depth = [](const Object& o) {
    int d = 0;
    for (const Object* p = o.parent_; p; p = p->parent_) ++d;
    return d;
  };
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(doomed.size());
  for (std::size_t i = 0; i < doomed.size(); ++i) order.emplace_back(-depth(*doomed[i]), i);
  std::sort(order.begin(), order.end());
  for (const auto& [negative_depth, i] : order) doomed[i].reset();
}

}  // namespace engine
