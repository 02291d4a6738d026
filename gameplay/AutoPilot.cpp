#include "gameplay/AutoPilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Letterbox.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "state/TagsEnum.h"

namespace po {

namespace {

// Two looks due within this of each other fall on the same frame: game time is a sum of steps.
constexpr double kDueEpsilon = 1e-6;

// Downward, world units per second squared: the physics' own default, which the game keeps.
float gravity() {
  return -engine::PhysicsDef{}.gravity.y;
}

// How a plan fares: the later the first hit the better, then the wider the narrowest miss.
struct Outcome {
  float first_hit = std::numeric_limits<float>::max();  // no hit foreseen
  float narrowest = std::numeric_limits<float>::max();
  bool better_than(const Outcome& o) const {
    if (first_hit != o.first_hit)
      return first_hit > o.first_hit;
    return narrowest > o.narrowest;
  }
};

// Distance between the head's circle and a box moved by `shift`, negative when they overlap.
float clearance(engine::Vec2 centre, float radius, const AutoPilot::Box& b, engine::Vec2 shift) {
  const float dx = std::max({b.min_x + shift.x - centre.x, 0.0f, centre.x - b.max_x - shift.x});
  const float dy = std::max({b.min_y + shift.y - centre.y, 0.0f, centre.y - b.max_y - shift.y});
  return std::hypot(dx, dy) - radius;
}

// The smallest clearance of a head at `centre` to any threat `t` seconds from now.
float nearest(const std::vector<AutoPilot::Threat>& threats, engine::Vec2 centre, float radius,
              float t) {
  float out = std::numeric_limits<float>::max();
  for (const AutoPilot::Threat& threat : threats) {
    const engine::Vec2 shift{threat.velocity.x * t,
                             threat.velocity.y * t - 0.5f * threat.fall * t * t};
    out = std::min(out, clearance(centre, radius, threat.box, shift));
  }
  return out;
}

// Turns `direction` until `turn_back_at`, then the other way, and sees what it meets.
Outcome foresee(const std::vector<AutoPilot::Threat>& threats, const AutoPilot::Head& head,
                int direction, float turn_back_at) {
  Outcome out;
  const float dt = AutoPilot::kLookAhead / AutoPilot::kSamples;
  for (int i = 1; i <= AutoPilot::kSamples; ++i) {
    const float t = dt * static_cast<float>(i);
    const float forward = std::min(t, turn_back_at);
    const float back = t - forward;
    const float a = head.angle + head.turn_rate * static_cast<float>(direction) * (forward - back);
    const engine::Vec2 at = head.pivot + engine::Vec2{std::cos(a), std::sin(a)} * head.orbit;
    const float gap = nearest(threats, at, head.radius, t);
    out.narrowest = std::min(out.narrowest, gap);
    if (gap < 0) {
      out.first_hit = t;
      break;
    }
  }
  return out;
}

// What the camera shows, in world units; everything when there is no camera.
AutoPilot::Box view_of(const engine::Camera* camera) {
  AutoPilot::Box view;
  if (!camera) {
    view.add({std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()});
    view.add({std::numeric_limits<float>::max(), std::numeric_limits<float>::max()});
    return view;
  }
  const engine::Vec2 centre = camera->object().world_position();
  const float half_width =
      camera->half_height * engine::Letterbox::kLogicalWidth / engine::Letterbox::kLogicalHeight;
  view.add(centre - engine::Vec2{half_width, camera->half_height});
  view.add(centre + engine::Vec2{half_width, camera->half_height});
  return view;
}

}  // namespace

void AutoPilot::Box::add(engine::Vec2 p) {
  min_x = std::min(min_x, p.x);
  max_x = std::max(max_x, p.x);
  min_y = std::min(min_y, p.y);
  max_y = std::max(max_y, p.y);
}

bool AutoPilot::Box::overlaps(const Box& other) const {
  return !empty() && !other.empty() && min_x <= other.max_x && other.min_x <= max_x &&
         min_y <= other.max_y && other.min_y <= max_y;
}

AutoPilot::AutoPilot(AutoPilotDef def) : def_(def) {}

void AutoPilot::input_phase(engine::World& world) {
  pressed_.reset();
  if (world.scene_loads() != attached_load_) {
    attached_load_ = world.scene_loads();
    attach(world);
    next_look_ = world.time();
  }
  if (!playing() || world.time() + kDueEpsilon < next_look_)
    return;
  look_and_press(world);
  next_look_ = world.time() + next_wait(world);
}

bool AutoPilot::playing() const {
  return rotor_ && !rotor_->block && !sphere_->detect;
}

bool AutoPilot::hit() const {
  return sphere_ && sphere_->detect;
}

void AutoPilot::attach(engine::World& world) {
  rotor_ = world.find_first<RotatorCsr>();
  sphere_ = world.find_first<SphereScr>();
  block_main_ = world.find("BlockMain");
  camera_ = engine::Camera::main(world);
  if (!rotor_ || !sphere_ || !sphere_->tikva || !block_main_) {
    rotor_ = nullptr;
    sphere_ = nullptr;
    block_main_ = nullptr;
    return;
  }
  // A head already hit may be gone to pieces: there is nothing left to steer.
  if (sphere_->detect)
    return;
  const Box head_box = world_box(*sphere_->tikva);
  head_ = Head{.pivot = rotor_->object().world_position(),
               .radius = (head_box.max_x - head_box.min_x) / 2,
               .turn_rate = rotor_->rotateSpeed * std::numbers::pi_v<float> / 180};
}

void AutoPilot::look_and_press(engine::World& world) {
  const engine::Vec2 at = sphere_->tikva->world_position() - head_.pivot;
  head_.angle = std::atan2(at.y, at.x);
  head_.orbit = at.length();
  threats_.clear();
  collect_threats(*block_main_, head_, view_of(camera_), threats_);
  const int direction = choose_direction(threats_, head_);
  if (!rotor_->stop && rotor_->state == direction)
    return;
  // A tap within the frame, as a key that goes down and up between two frames: the rotor sees
  // it go down. A key the player already holds is left held, and then cannot go down again.
  const engine::Key key = direction < 0 ? engine::Key::Left : engine::Key::Right;
  engine::Input& input = world.input();
  const bool held = input.key_held(key);
  input.press_key(key);
  if (!held)
    input.release_key(key);
  pressed_ = key;
}

double AutoPilot::next_wait(engine::World& world) const {
  if (def_.imprecision <= 0)
    return def_.reaction_seconds;
  const auto spread = static_cast<float>(def_.imprecision);
  return def_.reaction_seconds * world.cosmetic_random().range(1 - spread, 1 + spread);
}

void AutoPilot::collect_threats(const engine::Object& container, const Head& head, const Box& view,
                                std::vector<Threat>& out) {
  for (const engine::Object* c : container.children()) {
    // Parts with bodies of their own, and shots not yet launched, hang below their hazard.
    collect_threats(*c, head, view, out);
    if (!c->active() || c->pending_destroy() || c->tag() != name_of(TagsEnum::block))
      continue;
    const auto* body = c->get<engine::RigidBody>();
    if (!body || !body->simulated)
      continue;
    const float fall =
        body->type == engine::BodyType::Dynamic ? body->gravity_scale * gravity() : 0.0f;
    const engine::Vec2 velocity = body->velocity();
    const float travel = velocity.length() * kLookAhead + 0.5f * fall * kLookAhead * kLookAhead;
    if ((c->world_position() - head.pivot).length() >
        head.orbit + head.radius + kHazardReach + travel)
      continue;
    const Box box = world_box(*c);
    // What has not come into view yet is not seen.
    if (box.overlaps(view))
      out.push_back({box, velocity, fall});
  }
}

int AutoPilot::choose_direction(const std::vector<Threat>& threats, const Head& head) {
  int chosen = 1;
  Outcome best{.first_hit = -1};
  for (const int direction : {1, -1}) {
    for (const float turn_back_at : {kLookAhead, kTurnBackAfter[0], kTurnBackAfter[1]}) {
      const Outcome o = foresee(threats, head, direction, turn_back_at);
      if (o.better_than(best)) {
        best = o;
        chosen = direction;
      }
    }
  }
  return chosen;
}

AutoPilot::Box AutoPilot::world_box(const engine::Object& object) {
  Box box;
  const engine::Vec2 scale = object.world_scale();
  const float circle_scale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  std::vector<engine::ColliderShape> shapes;
  for (const auto* collider : object.get_all<engine::Collider>()) {
    shapes.clear();
    collider->append_local_shapes(shapes);
    for (const engine::ColliderShape& s : shapes) {
      if (s.circle) {
        // A circle's box is the box of its 16-gon: near enough for a look-ahead.
        const engine::Vec2 centre = object.local_to_world(s.center + collider->offset);
        for (int i = 0; i < 16; ++i)
          box.add(centre +
                  engine::rotated({s.radius * circle_scale, 0}, 22.5f * static_cast<float>(i)));
      } else {
        for (int i = 0; i < s.count; ++i)
          box.add(object.local_to_world(s.points[static_cast<std::size_t>(i)] + collider->offset));
      }
    }
  }
  return box;
}

}  // namespace po
