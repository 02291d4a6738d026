#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "state/TagsEnum.h"
#include "tests/scenes/ColliderGeometry.h"

namespace po::test {

// A player of the play scene who looks a little ahead: every so often it reads where the head
// and the armed hazards are, foresees a few plans of turning, and keeps the direction of the
// plan that meets a hazard latest (or misses widest) until it looks again. How often it looks is
// its reaction time; looking every few frames makes it superhuman. It never aims for pickups:
// what it takes, it takes on the way.
class LookAheadBot {
 public:
  // How far ahead it looks, and how finely.
  static constexpr float kLookAhead = 0.6f;
  static constexpr int kSamples = 18;
  // Its plans: keep a direction, or keep it this long and then turn back.
  static constexpr float kTurnBackAfter[] = {0.15f, 0.3f};
  // No hazard's collider reaches further than this from its object's position.
  static constexpr float kHazardReach = 1.5f;

  // The head on its circle, as read from the scene: where it is and how it can move.
  struct Head {
    engine::Vec2 pivot;
    float angle = 0;  // radians about the pivot, counter-clockwise from the right
    float orbit = 0;  // distance from the pivot
    float radius = 0;
    float turn_rate = 0;  // radians per second
  };

  // What the bot knows of one hazard: where its colliders are now, how it moves, and how much
  // gravity pulls it.
  struct Threat {
    Extent box;
    engine::Vec2 velocity;
    float fall = 0;  // downward acceleration, world units per second squared
  };

  // Finds the play scene's rotor, head and hazard container in `world`; false when one lacks
  // (the bot then has nothing to steer).
  bool attach(engine::World& world) {
    rotor_ = world.find_first<RotatorCsr>();
    sphere_ = world.find_first<SphereScr>();
    block_main_ = world.find("BlockMain");
    if (!rotor_ || !sphere_ || !sphere_->tikva || !block_main_)
      return false;
    const Extent head_box = world_extent(*sphere_->tikva);
    head_ = Head{.pivot = rotor_->object().world_position(),
                 .radius = (head_box.max_x - head_box.min_x) / 2,
                 .turn_rate = rotor_->rotateSpeed * std::numbers::pi_v<float> / 180};
    return true;
  }

  // Looks and steers, as the steering inputs do: a direction, and the rotor set going.
  void look_and_steer() {
    read_head();
    threats_.clear();
    collect_threats(*block_main_, head_, threats_);
    rotor_->steer(choose_direction(threats_, head_));
  }

  // Sets the head going one way without looking, to show what the steering is worth.
  void steer_blind(int direction) {
    read_head();
    rotor_->steer(direction);
  }

  // A hazard has touched the head.
  bool hit() const { return sphere_->detect; }

  engine::Object& block_main() const { return *block_main_; }

  // Collects every armed hazard (and launched shot) under `o` that could reach the head's circle
  // within the look-ahead.
  static void collect_threats(const engine::Object& o, const Head& head, std::vector<Threat>& out) {
    for (const engine::Object* c : o.children()) {
      // Parts with bodies of their own, and shots not yet launched, hang below their hazard.
      collect_threats(*c, head, out);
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
      const Extent box = world_extent(*c);
      if (!box.empty())
        out.push_back({box, velocity, fall});
    }
  }

  // Picks the direction whose best plan foresees the latest hit, or failing any, the widest miss.
  static int choose_direction(const std::vector<Threat>& threats, const Head& head) {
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

 private:
  // Downward, world units per second squared: the physics' own default, which the game keeps.
  static float gravity() { return -engine::PhysicsDef{}.gravity.y; }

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
  static float clearance(engine::Vec2 centre, float radius, const Extent& b, engine::Vec2 shift) {
    const float dx = std::max({b.min_x + shift.x - centre.x, 0.0f, centre.x - b.max_x - shift.x});
    const float dy = std::max({b.min_y + shift.y - centre.y, 0.0f, centre.y - b.max_y - shift.y});
    return std::hypot(dx, dy) - radius;
  }

  // The smallest clearance of a head at `centre` to any threat `t` seconds from now.
  static float nearest(const std::vector<Threat>& threats, engine::Vec2 centre, float radius,
                       float t) {
    float out = std::numeric_limits<float>::max();
    for (const Threat& threat : threats) {
      const engine::Vec2 shift{threat.velocity.x * t,
                               threat.velocity.y * t - 0.5f * threat.fall * t * t};
      out = std::min(out, clearance(centre, radius, threat.box, shift));
    }
    return out;
  }

  // Turns `direction` until `turn_back_at`, then the other way, and sees what it meets.
  static Outcome foresee(const std::vector<Threat>& threats, const Head& head, int direction,
                         float turn_back_at) {
    Outcome out;
    const float dt = kLookAhead / kSamples;
    for (int i = 1; i <= kSamples; ++i) {
      const float t = dt * static_cast<float>(i);
      const float forward = std::min(t, turn_back_at);
      const float back = t - forward;
      const float a =
          head.angle + head.turn_rate * static_cast<float>(direction) * (forward - back);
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

  void read_head() {
    const engine::Vec2 at = sphere_->tikva->world_position() - head_.pivot;
    head_.angle = std::atan2(at.y, at.x);
    head_.orbit = at.length();
  }

  // Set by attach(), null before.
  RotatorCsr* rotor_ = nullptr;
  SphereScr* sphere_ = nullptr;
  engine::Object* block_main_ = nullptr;
  // Runtime state: the head as last read, and the threats of the last look.
  Head head_;
  std::vector<Threat> threats_;
};

}  // namespace po::test
