#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ObjectId.h"

namespace engine {

class World;

// A thing in a scene: a name, a tag, a layer, an active flag, a transform in a hierarchy and
// the behaviours attached to it. The world owns every object; others hold pointers only while
// they know the object lives (same scene), or ObjectHandles when it may go away first.
//
// Transform: a position in world units, a rotation in degrees (positive counter-clockwise on
// screen) and a scale, all relative to the parent. World values compose parent then child.
class Object {
 public:
  Object(World& world, ObjectId id, std::string name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  ObjectId id() const { return id_; }
  World& world() const { return world_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  // Active: its own flag; active(): its own flag and every ancestor's (kept up to date as
  // flags and parents change, so asking costs nothing).
  bool active_self() const { return active_; }
  bool active() const { return active_in_tree_; }
  // Deactivating ends the sequences of this object and its descendants.
  void set_active(bool active);

  // Transform, local.
  Vec2 local_position() const { return position_; }
  void set_local_position(Vec2 p) {
    position_ = p;
    transform_changed();
  }
  float local_rotation() const { return rotation_; }
  void set_local_rotation(float degrees) {
    rotation_ = degrees;
    turn_ = Turn::of_degrees(degrees);
    transform_changed();
  }
  Vec2 local_scale() const { return scale_; }
  void set_local_scale(Vec2 s) {
    scale_ = s;
    transform_changed();
  }
  void rotate(float degrees) { set_local_rotation(rotation_ + degrees); }
  // Transform, in the world. Each is worked out once after a change to this object's or an
  // ancestor's transform and remembered until the next, giving the same floats as composing the
  // hierarchy on every call.
  Vec2 world_position() const;
  void set_world_position(Vec2 p);
  float world_rotation() const;
  void set_world_rotation(float degrees);
  Vec2 world_scale() const;
  Vec2 local_to_world(Vec2 local_point) const;
  Vec2 world_to_local(Vec2 world_point) const;
  // Counts every change to this object's own transform (not its parent's), so that physics
  // can tell a teleport from its own write-back.
  std::uint64_t transform_revision() const { return transform_revision_; }
  // Counts every change that may have moved this object in the world: to its own transform or
  // parent, or to an ancestor's. Unchanged means the world values are exactly as before.
  std::uint64_t world_revision() const { return world_revision_; }

  // Hierarchy. The child list keeps its order; an object waiting to be destroyed stays in it.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Keeps the world position and rotation when `keep_world` is true.
  void set_parent(Object* parent, bool keep_world = false);
  bool is_descendant_of(const Object& ancestor) const;

  // Behaviours. `add` runs the created hook at once when the object itself is already created.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* get() const {
    for (const auto& b : behaviours_) {
      if (b->removed_)
        continue;
      if (auto* t = dynamic_cast<T*>(b.get()))
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_) {
      if (b->removed_)
        continue;
      if (auto* t = dynamic_cast<T*>(b.get()))
        out.push_back(t);
    }
    return out;
  }
  // The first behaviour of type T on this object or a descendant, depth first.
  template <class T>
  T* get_in_children() const {
    if (auto* t = get<T>())
      return t;
    for (auto* c : children_) {
      if (auto* t = c->get_in_children<T>())
        return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
  // Deferred to the end of the frame; its sequences end now and its hooks stop at once.
  void remove(Behaviour& behaviour);

  // Life.
  bool pending_destroy() const { return pending_destroy_; }
  bool created() const { return created_; }
  // Makes this object (a root) survive scene loads, with its children.
  void keep_across_loads();
  bool survives_loads() const { return survives_; }
  // Whether the object may be freed some frames after it goes: at its destruction it leaves the
  // world and physics as any object does, and its memory is given back later, a few objects a
  // frame (always before the next scene is built), so a frame in which many go does not also
  // pay for freeing them all. Only for objects whose behaviours' destructors do nothing but free
  // what the behaviour owns, or leave physics (a rigid body, a collider): they run late and
  // must not reach other objects or the game. Set in scene assembly by the recipe, which knows
  // every behaviour the object will carry.
  void set_freed_late(bool late) { freed_late_ = late; }
  bool freed_late() const { return freed_late_; }

 private:
  friend class World;

  static constexpr std::size_t kBehavioursAtFirst = 4;
  // Makes a kept copy's fields (its name and behaviours aside) those of a new object with `id`,
  // and its behaviours' those of behaviours just added.
  void renew(ObjectId id);
  void attach(std::unique_ptr<Behaviour> behaviour);
  // Bumps this object's revision and forgets the remembered world values of its subtree.
  void transform_changed();
  void forget_world_transform();
  void refresh_active_in_tree();
  void stop_sequences_in_tree();
  void notify_became_active();

  World& world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool active_in_tree_ = true;  // active_ here and on every ancestor

  Vec2 position_;
  float rotation_ = 0;
  Vec2 scale_{1, 1};
  Turn turn_;  // of rotation_
  std::uint64_t transform_revision_ = 0;
  std::uint64_t world_revision_ = 0;
  // Remembered world values; a bit of `world_known_` says which hold.
  enum : std::uint8_t { kWorldPosition = 1, kWorldRotation = 2, kWorldScale = 4 };
  mutable std::uint8_t world_known_ = 0;
  mutable Vec2 world_position_;
  mutable float world_rotation_ = 0;
  mutable Vec2 world_scale_;

  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;

  bool created_ = false;
  bool pending_destroy_ = false;
  bool survives_ = false;
  bool freed_late_ = false;
  // The recipe whose copies the world keeps (World::keep_copies), when it made this one.
  Object& (*kept_recipe_)(World&) = nullptr;
};

}  // namespace engine
