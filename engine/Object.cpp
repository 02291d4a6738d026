/*
 * Keeps an object's place in the tree, its active state, its transform and the behaviours it owns.
 * Changes travel down through children_, while world values are worked out on demand by climbing
 * parent_ and remembered, one bit each in world_known_, until forget_world_transform clears them.
 * A change of pose or parent must therefore reach transform_changed, or stale world values would
 * be read.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

Object::Object(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

void Object::set_active(bool active) {
  if (active_ == active)
    return;
  // Compares the state in the tree, not active_ itself: under an inactive parent both was and now
  // are false, so no sequence is stopped and no hook runs.
  const bool was = active_in_tree_;
  active_ = active;
  refresh_active_in_tree();
  const bool now = active_in_tree_;
  if (was && !now)
    stop_sequences_in_tree();
  if (!was && now)
    notify_became_active();
}

void Object::refresh_active_in_tree() {
  const bool was = active_in_tree_;
  active_in_tree_ = active_ && (!parent_ || parent_->active_in_tree_);
  if (!was && active_in_tree_ && created_ && World::waits_to_start(*this))
    world_.note_unstarted(*this);
  // Children come after this object's own flag is set, because each reads its parent's
  // active_in_tree_.
  for (auto* c : children_) c->refresh_active_in_tree();
}

// transform_revision_ counts this object's own changes; world_revision_ also goes up when an
// ancestor changes.
void Object::transform_changed() {
  ++transform_revision_;
  forget_world_transform();
}

void Object::forget_world_transform() {
  // Every descendant is told, even one that already forgot: a child may have worked out its
  // values from an ancestor that had not remembered its own.
  world_known_ = 0;
  ++world_revision_;
  for (auto* c : children_) c->forget_world_transform();
}

void Object::stop_sequences_in_tree() {
  for (auto& b : behaviours_) b->stop_all_sequences();
  for (auto* c : children_) c->stop_sequences_in_tree();
}

void Object::notify_became_active() {
  if (pending_destroy_ || !active_)
    return;
  // Behaviours that never started get their started hook at the next frame instead.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour& b = *behaviours_[i];
    if (b.started_ && !b.removed_)
      b.on_became_active();
  }
  // Both loops go by index because a hook may add a behaviour or child, and a growing vector would
  // invalidate a range loop's iterators.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->notify_became_active();
}

Vec2 Object::world_position() const {
  if (!(world_known_ & kWorldPosition)) {
    world_position_ = parent_ ? parent_->local_to_world(position_) : position_;
    world_known_ |= kWorldPosition;
  }
  return world_position_;
}

void Object::set_world_position(Vec2 p) {
  set_local_position(parent_ ? parent_->world_to_local(p) : p);
}

float Object::world_rotation() const {
  if (!(world_known_ & kWorldRotation)) {
    world_rotation_ = parent_ ? parent_->world_rotation() + rotation_ : rotation_;
    world_known_ |= kWorldRotation;
  }
  return world_rotation_;
}

void Object::set_world_rotation(float degrees) {
  set_local_rotation(parent_ ? degrees - parent_->world_rotation() : degrees);
}

Vec2 Object::world_scale() const {
  if (!(world_known_ & kWorldScale)) {
    if (parent_) {
      const Vec2 ps = parent_->world_scale();
      world_scale_ = {ps.x * scale_.x, ps.y * scale_.y};
    } else {
      world_scale_ = scale_;
    }
    world_known_ |= kWorldScale;
  }
  return world_scale_;
}

// Scales, turns, then shifts, and hands the result up to the parent. With scale 2, a quarter turn
// and position (1, 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (1, 2).
Vec2 Object::local_to_world(Vec2 p) const {
  const Vec2 scaled{p.x * scale_.x, p.y * scale_.y};
  const Vec2 local = rotated(scaled, turn_) + position_;
  return parent_ ? parent_->local_to_world(local) : local;
}

// Undoes local_to_world in reverse, outermost ancestor first. An axis with zero scale cannot be
// undone and gives 0 instead of dividing by zero.
Vec2 Object::world_to_local(Vec2 p) const {
  const Vec2 in_parent = parent_ ? parent_->world_to_local(p) : p;
  const Vec2 unrotated = rotated(in_parent - position_, -rotation_);
  return {scale_.x != 0 ? unrotated.x / scale_.x : 0, scale_.y != 0 ? unrotated.y / scale_.y : 0};
}

void Object::set_parent(Object* parent, bool keep_world) {
  assert(parent != this && (!parent || !parent->is_descendant_of(*this)));
  if (parent == parent_)
    return;
  // Read before the links change, while they still follow the old parent. Only position and
  // rotation are kept; the world scale takes on the new parent's.
  const Vec2 wp = world_position();
  const float wr = world_rotation();
  if (parent_)
    std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  refresh_active_in_tree();
  if (keep_world) {
    set_world_position(wp);
    set_world_rotation(wr);
  }
  // Needed even without keep_world, since remembered world values came from the old parent.
  transform_changed();
}

bool Object::is_descendant_of(const Object& ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_) {
    if (o == &ancestor)
      return true;
  }
  return false;
}

void Object::attach(std::unique_ptr<Behaviour> behaviour) {
  behaviour->object_ = this;
  behaviour->order_ = ++world_.behaviours_added_;
  Behaviour& b = *behaviour;
  // Room for a few at once: most objects carry one to four, and an effect made by the dozen
  // in one frame would otherwise grow the list two or three times each.
  if (behaviours_.empty())
    behaviours_.reserve(kBehavioursAtFirst);
  behaviours_.push_back(std::move(behaviour));
  if (created_) {
    // No longer what its recipe makes: it is not kept for the recipe's next copy.
    kept_recipe_ = nullptr;
    world_.note_unstarted(*this);
    b.created_ = true;
    b.on_created();
  }
}

// Makes a used object pass for a new one under a new id. The behaviours stay attached, but their
// lifecycle flags and sequences are reset and they get fresh order numbers in list order. It must
// have no children.
void Object::renew(ObjectId id) {
  assert(children_.empty());
  id_ = id;
  tag_ = "Untagged";
  layer_ = 0;
  active_ = active_in_tree_ = true;
  position_ = {};
  rotation_ = 0;
  scale_ = {1, 1};
  turn_ = {};
  transform_revision_ = world_revision_ = 0;
  world_known_ = 0;
  world_position_ = {};
  world_rotation_ = 0;
  world_scale_ = {};
  parent_ = nullptr;
  created_ = pending_destroy_ = survives_ = freed_late_ = false;
  for (auto& b : behaviours_) {
    b->order_ = ++world_.behaviours_added_;
    b->sequences_.clear();
    b->next_sequence_ = 1;
    b->skips_ = 0;
    b->holds_sequences_listed_ = false;
    b->created_ = b->started_ = b->removed_ = false;
  }
}

void Object::remove(Behaviour& behaviour) {
  assert(behaviour.object_ == this);
  kept_recipe_ = nullptr;
  // Only marked here: behaviours_ keeps its length, so a loop over it is not upset when a hook
  // removes a behaviour.
  behaviour.removed_ = true;
  behaviour.stop_all_sequences();
  world_.any_pending_removal_ = true;
}

void Object::keep_across_loads() {
  assert(!parent_ && "only a root object can survive scene loads");
  survives_ = true;
}

Object* ObjectHandle::get() const {
  return world_ ? world_->get(id_) : nullptr;
}

}  // namespace engine
