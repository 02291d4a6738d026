#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "engine/EventLog.h"

namespace engine {

namespace {
// The cosmetic source is derived from the gameplay seed, so one number reproduces a whole run,
// and drawing from one never shifts the other.
constexpr std::uint64_t kCosmeticSalt = 0xc0ffee5eedULL;
// Objects freed late go back one a frame, from the second frame after the one that took them out
// on: the frame right after many went is often busy with what came with them (a bomb's blasts
// start their particles there). Past this many waiting, the excess goes at once, so a long run of
// mass destruction keeps no more than a few hazards' worth of memory.
constexpr std::size_t kFreedLatePerFrame = 1;
constexpr std::int64_t kFramesBeforeFreeing = 2;
constexpr std::size_t kMostWaitingToFree = 64;
}  // namespace

World::World(WorldDef def)
    : clock_(def.step_seconds),
      wall_clock_(&system_wall_clock_),
      random_(def.seed),
      cosmetic_random_(def.seed ^ kCosmeticSalt) {}

World::~World() {
  // As in clear(); here the log may already be gone too.
  event_log_ = nullptr;
  // Behaviours may hold handles into other objects; drop them all before the lists go. Each
  // entry is emptied before its object goes, so a lookup meanwhile finds only live objects.
  for (auto& o : objects_) o.reset();
  objects_.clear();
  waiting_to_free_.clear();
  kept_.clear();
}

void World::emit(std::string_view event, nlohmann::ordered_json fields) {
  if (!event_log_)
    return;
  if (filling_ != 0)
    event_log_->emit_into(filling_, event, std::move(fields));
  else
    event_log_->emit(frame(), event, std::move(fields));
}

std::uint64_t World::keep_event_place() {
  return event_log_ ? event_log_->keep_place(frame()) : 0;
}

void World::fill_event_place(std::uint64_t place, const std::function<void()>& emitting) {
  if (emitting) {
    const std::uint64_t outer = std::exchange(filling_, place);
    emitting();
    filling_ = outer;
  }
  if (event_log_)
    event_log_->give_up(place);
}

Object& World::create_object(std::string name, Object* parent) {
  auto owned = std::make_unique<Object>(*this, next_id_++, std::move(name));
  Object& o = *owned;
  ids_.push_back(o.id());
  objects_.push_back(std::move(owned));
  if (parent)
    o.set_parent(parent);
  uncreated_.push_back(o.id());
  if (building_ == 0)
    run_created_hooks();
  return o;
}

Object& World::instantiate(const Template& recipe, Object* parent) {
  Kept* kept = kept_.empty() ? nullptr : kept_for(recipe_of(recipe));
  if (kept && !kept->copies.empty())
    return bring_back(*kept, parent);
  ++building_;
  Object& root = recipe(*this);
  if (kept)
    root.kept_recipe_ = kept->recipe;
  if (parent)
    root.set_parent(parent);
  --building_;
  if (building_ == 0)
    run_created_hooks();
  return root;
}

void World::keep_copies(const Template& recipe, std::function<void(Object&)> renew,
                        std::size_t most, std::size_t ready) {
  const Recipe plain = recipe_of(recipe);
  assert(plain && "only a plain function's copies can be told apart");
  if (!plain || kept_for(plain))
    return;
  kept_.push_back({plain, std::move(renew), most, {}});
  Kept& kept = kept_.back();
  while (kept.copies.size() < std::min(ready, most)) {
    const std::size_t before = objects_.size();
    ++building_;
    Object& o = recipe(*this);
    --building_;
    // Taken straight back out of the world, before anything hears of it: the recipe's one new
    // object is the last in the lists.
    const bool one = objects_.size() == before + 1 && objects_.back().get() == &o &&
                     !uncreated_.empty() && uncreated_.back() == o.id() && o.children_.empty() &&
                     !o.parent_;
    assert(one && "a kept recipe builds one object");
    if (!one)
      break;
    o.kept_recipe_ = plain;
    uncreated_.pop_back();
    ids_.pop_back();
    kept.copies.push_back(std::move(objects_.back()));
    objects_.pop_back();
  }
}

World::Recipe World::recipe_of(const Template& recipe) {
  const Recipe* plain = recipe.target<Recipe>();
  return plain ? *plain : nullptr;
}

World::Kept* World::kept_for(Recipe recipe) {
  if (!recipe)
    return nullptr;
  for (Kept& k : kept_) {
    if (k.recipe == recipe)
      return &k;
  }
  return nullptr;
}

Object& World::bring_back(Kept& kept, Object* parent) {
  std::unique_ptr<Object> owned = std::move(kept.copies.back());
  kept.copies.pop_back();
  Object& o = *owned;
  o.renew(next_id_++);
  o.kept_recipe_ = kept.recipe;
  ++building_;
  kept.renew(o);
  --building_;
  ids_.push_back(o.id());
  objects_.push_back(std::move(owned));
  uncreated_.push_back(o.id());
  if (parent)
    o.set_parent(parent);
  if (building_ == 0)
    run_created_hooks();
  return o;
}

bool World::keep(std::unique_ptr<Object>& doomed) {
  Object& o = *doomed;
  if (!o.kept_recipe_ || !o.children_.empty())
    return false;
  Kept* kept = kept_for(o.kept_recipe_);
  if (!kept || kept->copies.size() >= kept->most)
    return false;
  kept->copies.push_back(std::move(doomed));
  return true;
}

void World::run_created_hooks() {
  // A created hook may create objects; they join the end of the queue.
  for (std::size_t i = 0; i < uncreated_.size(); ++i) {
    Object* o = get(uncreated_[i]);
    if (!o)
      continue;
    o->created_ = true;
    note_unstarted(*o);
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
    const double due = time() + after_seconds;
    const auto at = std::upper_bound(
        timed_destroys_.begin(), timed_destroys_.end(), due,
        [](double t, const std::pair<double, ObjectId>& timed) { return t < timed.first; });
    timed_destroys_.insert(at, {due, object.id()});
    return;
  }
  mark_for_destruction(object);
}

void World::mark_for_destruction(Object& object) {
  if (!object.pending_destroy_) {
    object.pending_destroy_ = true;
    any_pending_destroy_ = true;
    doomed_.push_back(&object);
    for (auto& b : object.behaviours_) b->stop_all_sequences();
  }
  for (auto* c : object.children_) mark_for_destruction(*c);
}

Object* World::get(ObjectId id) const {
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (it == ids_.end() || *it != id)
    return nullptr;
  return objects_[static_cast<std::size_t>(it - ids_.begin())].get();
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
  free_all_waiting();
  kept_.clear();
  current_scene_ = index;
  ++scene_loads_;
  ++building_;
  scenes_.at(index)(*this);
  --building_;
  if (building_ == 0)
    run_created_hooks();
  emit("scene_loaded", {{"index", index}});
}

void World::clear() {
  assert(!in_frame_);
  // A world shutting down has nothing more to tell: what its objects say as they go (a music
  // source that its track ended) would land after the game's last word.
  event_log_ = nullptr;
  for (const auto& o : objects_) {
    if (!o->parent_)
      mark_for_destruction(*o);
  }
  destroy_pending();
  free_all_waiting();
  kept_.clear();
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

bool World::in_frame_order(const Behaviour* a, const Behaviour* b) {
  const ObjectId oa = a->object_->id();
  const ObjectId ob = b->object_->id();
  return oa != ob ? oa < ob : a->order_ < b->order_;
}

void World::insert_in_frame_order(std::vector<Behaviour*>& listed, Behaviour* b) {
  listed.insert(std::upper_bound(listed.begin(), listed.end(), b, in_frame_order), b);
}

namespace {
bool created_before(const Object* a, const Object* b) {
  return a->id() < b->id();
}
}  // namespace

void World::note_unstarted(Object& object) {
  const auto at = std::lower_bound(to_start_.begin(), to_start_.end(), &object, created_before);
  if (at == to_start_.end() || *at != &object)
    to_start_.insert(at, &object);
}

bool World::waits_to_start(const Object& o) {
  return std::any_of(o.behaviours_.begin(), o.behaviours_.end(),
                     [](const auto& b) { return !b->started_ && !b->removed_; });
}

void World::list_started(Behaviour& b) {
  insert_in_frame_order(frame_hooks_, &b);
  insert_in_frame_order(after_frame_hooks_, &b);
}

void World::list_sequence_holder(Behaviour& b) {
  b.holds_sequences_listed_ = true;
  new_sequence_holders_.push_back(&b);
}

void World::run_started_hooks() {
  // One pass in creation order. Objects made by a started hook come after every object there
  // was, so they start in this same pass, before any of them sees a frame; an earlier object
  // given a behaviour (or activated) by a started hook waits for the next pass.
  ObjectId passed = kNoObject;
  for (;;) {
    auto next = std::upper_bound(to_start_.begin(), to_start_.end(), passed,
                                 [](ObjectId id, const Object* o) { return id < o->id(); });
    if (next == to_start_.end())
      break;
    Object& o = **next;
    passed = o.id();
    if (runs_hooks(o)) {
      for (std::size_t j = 0; j < o.behaviours_.size(); ++j) {
        Behaviour& b = *o.behaviours_[j];
        if (b.started_ || b.removed_ || !b.created_)
          continue;
        b.started_ = true;
        list_started(b);
        b.on_started();
        if (!runs_hooks(o))
          break;
      }
    }
    if (!runs_hooks(o) || !waits_to_start(o)) {
      // The hooks may have grown the list: find the entry again.
      to_start_.erase(std::lower_bound(to_start_.begin(), to_start_.end(), &o, created_before));
    }
  }
}

template <class Hook>
void World::call_listed(std::vector<Behaviour*>& listed, std::uint8_t skip_flag, Hook hook) {
  // Nothing adds to the list during the call: behaviours join it only as they start, which
  // happens at other points of the frame.
  bool dropped = false;
  for (Behaviour*& b : listed) {
    if (b->removed_ || !runs_hooks(*b->object_))
      continue;
    hook(*b);
    if (b->skips_ & skip_flag) {
      b = nullptr;
      dropped = true;
    }
  }
  if (dropped)
    std::erase(listed, nullptr);
}

void World::resume_sequences() {
  if (!new_sequence_holders_.empty()) {
    for (Behaviour* b : new_sequence_holders_) insert_in_frame_order(sequence_holders_, b);
    new_sequence_holders_.clear();
  }
  // Sequences started during this pass wait for the next frame anyway, so their behaviours
  // join the list after it.
  const std::int64_t f = frame();
  const double t = time();
  for (Behaviour* b : sequence_holders_) {
    if (b->started_ && !b->removed_ && runs_hooks(*b->object_) && !b->sequences_.empty())
      b->resume_sequences(f, t);
  }
  std::erase_if(sequence_holders_, [](Behaviour* b) {
    if (!b->sequences_.empty())
      return false;
    b->holds_sequences_listed_ = false;
    return true;
  });
}

void World::forget_doomed_behaviours() {
  std::erase_if(to_start_, [](const Object* o) { return o->pending_destroy_; });
  auto doomed = [](Behaviour* b) { return b->removed_ || b->object_->pending_destroy_; };
  std::erase_if(frame_hooks_, doomed);
  std::erase_if(after_frame_hooks_, doomed);
  std::erase_if(sequence_holders_, doomed);
  std::erase_if(new_sequence_holders_, doomed);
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
  // Decided after the input phase, where a press may hold the game or let it go.
  const bool moves = !held_;
  if (moves) {
    for (auto* s : systems_) s->physics_phase(*this);

    // Per-frame hooks only for behaviours that had started when the phase began (none starts
    // during these phases).
    call_listed(frame_hooks_, Behaviour::kSkipsFrame, [](Behaviour& b) { b.on_frame(); });
    resume_sequences();
    call_listed(after_frame_hooks_, Behaviour::kSkipsAfterFrame,
                [](Behaviour& b) { b.on_after_frame(); });
    const double t = time();
    std::size_t due = 0;
    for (; due < timed_destroys_.size() && timed_destroys_[due].first <= t + 1e-6; ++due) {
      if (Object* o = get(timed_destroys_[due].second))
        mark_for_destruction(*o);
    }
    timed_destroys_.erase(timed_destroys_.begin(),
                          timed_destroys_.begin() + static_cast<std::ptrdiff_t>(due));
  }

  // The one point where objects go away and scenes change. Objects freed late that went in
  // earlier frames are freed first, so that a frame frees none of those it took out itself.
  free_waiting();
  destroy_pending();
  if (pending_scene_ >= 0) {
    const int index = std::exchange(pending_scene_, -1);
    perform_scene_load(index);
  }
  for (auto* s : systems_) s->end_of_frame(*this);
  in_frame_ = false;
  clock_.advance(moves);
}

void World::destroy_pending() {
  if (!any_pending_removal_ && !any_pending_destroy_)
    return;
  if (any_pending_destroy_) {
    // A child made under (or moved under) a doomed object after it was marked goes with it. The
    // list grows as they are marked, and each of them is looked at in turn.
    for (std::size_t i = 0; i < doomed_.size(); ++i) {
      for (Object* c : doomed_[i]->children_) {
        if (!c->pending_destroy_)
          mark_for_destruction(*c);
      }
    }
  }
  forget_doomed_behaviours();
  if (any_pending_removal_) {
    any_pending_removal_ = false;
    for (auto& o : objects_) {
      std::erase_if(o->behaviours_, [](const auto& b) { return b->removed_; });
    }
  }
  if (!any_pending_destroy_)
    return;
  any_pending_destroy_ = false;
  // Taken out: what the freeing below marks waits for the next time.
  std::vector<Object*>& marked = marked_;
  marked.clear();
  marked.swap(doomed_);
  // Detach the doomed from parents that stay.
  for (Object* o : marked) {
    if (o->parent_ && !o->parent_->pending_destroy_)
      std::erase(o->parent_->children_, o);
  }
  // The survivors close up, ids with them, before any doomed object is freed: from here on
  // the doomed are not found. Only the two lists are read: the doomed are told by their ids,
  // in ascending order as the lists hold them, so no other object is visited.
  std::vector<ObjectId>& gone = gone_;
  gone.clear();
  for (const Object* o : marked) gone.push_back(o->id_);
  std::sort(gone.begin(), gone.end());
  if (gone.empty())
    return;
  std::vector<std::unique_ptr<Object>>& doomed = freeing_;
  doomed.clear();
  // Everything before the oldest doomed object stays where it is (most of a scene is older
  // than what comes and goes in it).
  const auto first = static_cast<std::size_t>(
      std::lower_bound(ids_.begin(), ids_.end(), gone.front()) - ids_.begin());
  std::size_t kept = first;
  std::size_t next_gone = 0;
  for (std::size_t i = first; i < objects_.size(); ++i) {
    if (next_gone < gone.size() && ids_[i] == gone[next_gone]) {
      ++next_gone;
      if (!keep(objects_[i]))
        doomed.push_back(std::move(objects_[i]));
      continue;
    }
    if (kept != i) {
      objects_[kept] = std::move(objects_[i]);
      ids_[kept] = ids_[i];
    }
    ++kept;
  }
  assert(next_gone == gone.size() && "every doomed object is in the list");
  objects_.resize(kept);
  ids_.resize(kept);
  // Free the deepest first, so that no behaviour's destructor meets a freed ancestor.
  auto depth = [](const Object& o) {
    int d = 0;
    for (const Object* p = o.parent_; p; p = p->parent_) ++d;
    return d;
  };
  std::vector<std::pair<int, std::size_t>>& order = freeing_order_;
  order.clear();
  for (std::size_t i = 0; i < doomed.size(); ++i) order.emplace_back(-depth(*doomed[i]), i);
  std::sort(order.begin(), order.end());
  // One freed late leaves physics here, where its destructor would have, so that every
  // destroyed body and fixture goes in the same order as if all were freed now.
  for (const auto& [negative_depth, i] : order) {
    if (doomed[i]->freed_late_) {
      for (auto& b : doomed[i]->behaviours_) b->leave_systems();
      waiting_to_free_.push_back({frame(), std::move(doomed[i])});
    } else {
      doomed[i].reset();
    }
  }
}

void World::free_waiting() {
  if (waiting_to_free_.empty())
    return;
  std::size_t n = 0;
  while (n < kFreedLatePerFrame && n < waiting_to_free_.size() &&
         waiting_to_free_[n].went + kFramesBeforeFreeing <= frame())
    ++n;
  n = std::max(n, waiting_to_free_.size() - std::min(waiting_to_free_.size(), kMostWaitingToFree));
  free_first_waiting(n);
}

void World::free_all_waiting() {
  free_first_waiting(waiting_to_free_.size());
}

void World::free_first_waiting(std::size_t n) {
  const auto end = waiting_to_free_.begin() + static_cast<std::ptrdiff_t>(n);
  for (auto it = waiting_to_free_.begin(); it != end; ++it) it->object.reset();
  waiting_to_free_.erase(waiting_to_free_.begin(), end);
}

}  // namespace engine
