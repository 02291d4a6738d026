#include "engine/Object.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

Object::Object(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::active() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->active_)
      return false;
  }
  return true;
}

void Object::set_active(bool active) {
  if (active_ == active)
    return;
  const bool was = this->active();
  active_ = active;
  const bool now = this->active();
  if (was && !now)
    stop_sequences_in_tree();
  if (!was && now)
    notify_became_active();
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
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->notify_became_active();
}

Vec2 Object::world_position() const {
  return parent_ ? parent_->local_to_world(position_) : position_;
}

void Object::set_world_position(Vec2 p) {
  set_local_position(parent_ ? parent_->world_to_local(p) : p);
}

float Object::world_rotation() const {
  return parent_ ? parent_->world_rotation() + rotation_ : rotation_;
}

void Object::set_world_rotation(float degrees) {
  set_local_rotation(parent_ ? degrees - parent_->world_rotation() : degrees);
}

Vec2 Object::world_scale() const {
  if (!parent_)
    return scale_;
  const Vec2 ps = parent_->world_scale();
  return {ps.x * scale_.x, ps.y * scale_.y};
}

Vec2 Object::local_to_world(Vec2 p) const {
  const Vec2 scaled{p.x * scale_.x, p.y * scale_.y};
  const Vec2 local = rotated(scaled, rotation_) + position_;
  return parent_ ? parent_->local_to_world(local) : local;
}

Vec2 Object::world_to_local(Vec2 p) const {
  const Vec2 in_parent = parent_ ? parent_->world_to_local(p) : p;
  const Vec2 unrotated = rotated(in_parent - position_, -rotation_);
  return {scale_.x != 0 ? unrotated.x / scale_.x : 0, scale_.y != 0 ? unrotated.y / scale_.y : 0};
}

void Object::set_parent(Object* parent, bool keep_world) {
  assert(parent != this && (!parent || !parent->is_descendant_of(*this)));
  if (parent == parent_)
    return;
  const Vec2 wp = world_position();
  const float wr = world_rotation();
  if (parent_)
    std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  if (keep_world) {
    set_world_position(wp);
    set_world_rotation(wr);
  }
  ++transform_revision_;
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
  Behaviour& b = *behaviour;
  behaviours_.push_back(std::move(behaviour));
  if (created_) {
    b.created_ = true;
    b.on_created();
  }
}

void Object::remove(Behaviour& behaviour) {
  assert(behaviour.object_ == this);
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
