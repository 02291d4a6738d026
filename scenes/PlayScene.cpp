#include "engine/AudioSource.h"
#include "engine/CircleCollider.h"
#include "engine/RigidBody.h"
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
// One full circle is about 9 units long.
constexpr float kOrbitRadius = 1.43f;
// Degrees a second: a full circle in two seconds.
constexpr float kRotateSpeed = 180;
constexpr engine::Color kHintColour{239, 230, 210, 255};

engine::Object& make_rotor(engine::World& world) {
  engine::Object& rotor = world.create_object("Rotor");
  rotor.set_local_position(kPivot);
  // The arm hangs from the pivot down to the head; its artwork runs left (hub) to right (head).
  engine::Object& arm = make_sprite(world, "Arm", "sprites/rotor_arm.svg",
                                    {0, -kOrbitRadius * 0.5f}, {kOrbitRadius, 0.16f}, kPlay, 1,
                                    &rotor);
  arm.set_local_rotation(-90);

  engine::Object& head = make_sprite(world, "Head", "sprites/head_pumpkin.svg",
                                     {0, -kOrbitRadius}, {0.8f, 0.8f}, kPlay, 3, &rotor);
  // The head is carried by the rotor, never pushed: a kinematic body that follows its object.
  auto& body = head.add<engine::RigidBody>();
  body.type = engine::BodyType::Kinematic;
  head.add<engine::CircleCollider>(0.34f);
  return rotor;
}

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

  make_sprite(world, "OrbitRing", "sprites/orbit_ring.svg", kPivot, {3.125f, 3.125f}, kPlay);
  engine::Object& rotor_object = make_rotor(world);
  make_sprite(world, "Hub", "sprites/rotor_hub.svg", kPivot, {0.667f, 0.667f}, kPlay, 2);

  auto& rotor = rotor_object.add<RotatorCsr>();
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
