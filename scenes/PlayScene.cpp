#include "engine/AudioSource.h"
#include "engine/CircleCollider.h"
#include "engine/RigidBody.h"
#include "engine/World.h"
#include "gameplay/ButRot.h"
#include "gameplay/ButScr.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/StartHint.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace po::scenes {

namespace {

// The head's circle: its centre sits low on the screen, leaving the upper part for what falls.
constexpr engine::Vec2 kPivot{0, -1.25f};
// Degrees a second: a full circle in two seconds.
constexpr float kRotateSpeed = 180;
constexpr engine::Color kHintColour{239, 230, 210, 255};

void make_steering(engine::World& world, RotatorCsr& rotor) {
  engine::Object& reverse =
      make_button(world, "ButRot", "sprites/button_round.svg", {270, 872}, {150, 150});
  auto& but_rot = reverse.add<ButRot>();
  but_rot.rotatorCsr = &rotor;
  reverse.add<engine::AudioSource>().clip = "sounds/press.wav";

  auto side = [&](const char* name, const char* sprite, float x, int state) {
    engine::Object& o = make_button(world, name, sprite, {x, 880}, {124, 124});
    auto& but = o.add<ButScr>();
    but.rotatorCsr = &rotor;
    but.state = state;
    o.add<engine::AudioSource>().clip = "sounds/steer.wav";
  };
  side("ButScrLeft", "sprites/button_left.svg", 88, -1);
  side("ButScrRight", "sprites/button_right.svg", 452, +1);
}

}  // namespace

void build_play_scene(engine::World& world) {
  make_camera(world);
  const Backdrop backdrop = make_backdrop(world);

  const Orbit orbit = make_orbit(world, kPivot);
  // The head is carried by the rotor, never pushed: a kinematic body that follows its object.
  orbit.head->add<engine::RigidBody>().type = engine::BodyType::Kinematic;
  orbit.head->add<engine::CircleCollider>(0.34f);

  auto& rotor = orbit.rotor->add<RotatorCsr>();
  rotor.rotateSpeed = kRotateSpeed;
  rotor.p1 = backdrop.p1;
  rotor.p2 = backdrop.p2;
  rotor.p3 = backdrop.p3;
  rotor.p4 = backdrop.p4;

  make_steering(world, rotor);

  engine::Object& hint = make_text(world, "StartHint", "Press \u2190 or \u2192 to start turning",
                                   {270, 300}, 26, kHintColour, true);
  hint.add<StartHint>().rotatorCsr = &rotor;
}

}  // namespace po::scenes
