#include <string>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/CircleCollider.h"
#include "engine/ExplosionForce.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SpriteFragments.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/ButRot.h"
#include "gameplay/ButScr.h"
#include "gameplay/ClearT.h"
#include "gameplay/EndOfRunLook.h"
#include "gameplay/GameControll.h"
#include "gameplay/GetRezult.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "gameplay/StartHint.h"
#include "gameplay/TikvaScr.h"
#include "gameplay/TimerScr.h"
#include "gameplay/WaveBanner.h"
#include "platform/Localisation.h"
#include "platform/Platform.h"
#include "rewards/SetHead.h"
#include "scenes/Announcements.h"
#include "scenes/ContinuePanel.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/FallingOutlines.h"
#include "scenes/Palette.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/TrailKit.h"
#include "scenes/WalletKit.h"
#include "shell/BeatPulse.h"
#include "shell/CloseSceneESC.h"
#include "shell/LoopMainTheme.h"
#include "shell/Reset.h"
#include "shell/fps.h"
#include "state/PhysicsLayer.h"

namespace po::scenes {

namespace {

// The head's circle: its centre sits low on the screen, leaving the upper part for what falls.
constexpr engine::Vec2 kPivot{0, -1.25f};
// Degrees a second: a full circle in two seconds.
constexpr float kRotateSpeed = 180;
// The round button, the tallest of the steering buttons: the play area ends at its top.
constexpr engine::Vec2 kReverseAt{270, 872};
constexpr float kReverseSize = 150;
constexpr float kControlsTop = kReverseAt.y - kReverseSize * 0.5f;

void set_collision_layers(engine::World& world) {
  auto* physics = world.services().find<engine::Physics>();
  if (!physics)
    return;
  for (int layer = 0; layer < 32; ++layer) {
    physics->set_layers_collide(kFallingLayer, layer, layer == kHeadLayer);
    physics->set_layers_collide(kFragmentLayer, layer, layer == kFragmentLayer);
  }
}

ButRot& make_steering(engine::World& world, RotatorCsr& rotor) {
  engine::Object& reverse = make_button(world, nullptr, "ButRot",
                                        {.sprite = "sprites/button_round.svg",
                                         .centre = kReverseAt,
                                         .size = {kReverseSize, kReverseSize}});
  auto& but_rot = reverse.add<ButRot>();
  but_rot.rotatorCsr = &rotor;
  reverse.add<engine::AudioSource>().clip = "sounds/press.wav";

  // After the death the button shows what it now does: the "go on" icon, beating, with a
  // caption above it (clear of the side buttons).
  engine::UiText& caption = make_ui_text(world, &reverse, "ButRotCaption",
                                         {.text = localised(world, "Tap to go on"),
                                          .rect = {kReverseAt.x, kReverseAt.y - 100, 400, 40},
                                          .font_size = 26,
                                          .color = kScoreGold,
                                          .bold = true,
                                          .order = 12,
                                          .outline = 3});
  caption.object().set_active(false);
  reverse.add<engine::Animator>();
  auto& pulse = reverse.add<BeatPulse>();
  pulse.parameter = EndOfRunLook::kPulseFlag;
  pulse.beat_seconds = 0.9f;
  pulse.swell = 0.1f;
  auto& look = reverse.add<EndOfRunLook>();
  look.butRot = &but_rot;
  look.steerSprite = "sprites/button_round.svg";
  look.goOnSprite = "sprites/button_go_on.svg";
  look.caption = &caption.object();

  auto side = [&](const char* name, const char* sprite, float x, int state) {
    engine::Object& o = make_button(world, nullptr, name,
                                    {.sprite = sprite, .centre = {x, 880}, .size = {124, 124}});
    auto& but = o.add<ButScr>();
    but.rotatorCsr = &rotor;
    but.state = state;
    o.add<engine::AudioSource>().clip = "sounds/steer.wav";
    // The arrow keys do what these do; the focus keeps to the round button.
    o.get<engine::UiButton>()->focusable = false;
  };
  side("ButScrLeft", "sprites/button_left.svg", 88, -1);
  side("ButScrRight", "sprites/button_right.svg", 452, +1);
  return but_rot;
}

// The survival time, large at the top of the screen.
TimerScr& make_timer(engine::World& world, engine::Object& canvas) {
  engine::UiText& score = make_ui_text(world, nullptr, "TimerScr",
                                       {.text = "0",
                                        .rect = {270, 92, 300, 110},
                                        .font_size = 84,
                                        .color = kScoreGold,
                                        .bold = true,
                                        .order = 5,
                                        .outline = 4});
  auto& timer = score.object().add<TimerScr>();
  timer.scoreText = &score;
  timer.canvas = &canvas;
  timer.anonserRecord = record_announcement();
  timer.anonserNewHead = new_head_announcement();
  // The clock runs from the scene's first frame; the head's death stops it for good.
  timer.block = false;
  // Names each wave as it comes, from the first one on.
  auto& waves = score.object().add<WaveBanner>();
  waves.timerScr = &timer;
  waves.canvas = &canvas;
  waves.banners = wave_announcements();
  return timer;
}

// Reads the clips a run may play as the scene loads: a clip's first play would otherwise read
// its file in the frame it sounds in (a new head's jingle in the middle of a bomb's chain). The
// continue panel's countdown, by far the largest and heard only after a death, waits for its
// first play, as the clips of every other scene do.
void load_run_sounds(engine::World& world, const SphereScr& sphere) {
  auto* audio = world.services().find<engine::Audio>();
  if (!audio)
    return;
  // What sounds on the scene's objects shown now: the steering buttons, the wallet.
  for (const engine::AudioSource* source : world.find_all<engine::AudioSource>()) {
    if (!source->music && !source->clip.empty())
      audio->load(source->clip);
  }
  for (const std::string* clip :
       {&sphere.smash, &sphere.starBoom, &sphere.explou, &sphere.starSou, &sphere.smowSou}) {
    audio->load(*clip);
  }
  for (const char* jingle : announcement_jingles()) audio->load(jingle);
  audio->load(kCircleBonusSound);
}

void make_frame_rate(engine::World& world) {
  // Empty until fps writes the first rate.
  engine::UiText& rate = make_ui_text(world, nullptr, "fps",
                                      {.rect = {500, 24, 80, 30}, .font_size = 20, .order = 30});
  rate.object().add<fps>();
}

}  // namespace

void build_play_scene(engine::World& world) {
  set_collision_layers(world);
  engine::Object& camera = make_camera(world);
  const Backdrop backdrop = make_backdrop(world);

  // Everything that falls hangs under this container, so a death can freeze it all at once.
  engine::Object& block_main = world.create_object("BlockMain");
  engine::Object& canvas = world.create_object("Canvas");

  const Orbit orbit = make_orbit(world, kPivot);
  engine::Object& head = *orbit.head;
  // The head worn now (the pumpkin when the collection's pictures are missing); the death
  // burst follows the same stored head.
  head.add<SetHead>(SetHead::kSprite);
  head.set_layer(kHeadLayer);
  // The head is carried by the rotor, never pushed: a kinematic body that follows its object.
  head.add<engine::RigidBody>().type = engine::BodyType::Kinematic;
  head.add<engine::CircleCollider>(0.34f);
  // The star glow must be the head's first child, ahead of the pieces the head is cut into.
  add_star_glow(world, head);
  head.add<engine::SpriteFragments>().fragment_layer = kFragmentLayer;
  auto& tikva = head.add<TikvaScr>();

  auto& rotor = orbit.rotor->add<RotatorCsr>();
  rotor.rotateSpeed = kRotateSpeed;
  rotor.p1 = backdrop.p1;
  rotor.p2 = backdrop.p2;
  rotor.p3 = backdrop.p3;
  rotor.p4 = backdrop.p4;

  ButRot& but_rot = make_steering(world, rotor);
  TimerScr& timer = make_timer(world, canvas);

  engine::Object& results = world.create_object("GetRezult");
  auto& get_rezult = results.add<GetRezult>();
  get_rezult.timerScr = &timer;
  auto& clear_t = results.add<ClearT>();
  but_rot.getRezult = &get_rezult;
  // The run's theme, looping until the run ends: it stops when the head dies (and the continue
  // panel, which opens after a death, would stop it too).
  engine::Object& theme = world.create_object("MainTheme");
  engine::AudioSource& theme_music = add_play_theme(theme);
  theme.add<LoopMainTheme>().run_over = [&but_rot] { return but_rot.butrteig; };
  but_rot.contine = &make_continue_panel(
      world,
      ContinuePanelDef{
          .getRezult = &get_rezult, .clearT = &clear_t, .music = &theme_music, .parent = &canvas});

  // The blast that throws the head's pieces about.
  world.create_object("Explosion").add<engine::ExplosionForce>();

  engine::Object& sphere_object = world.create_object("SphereScr");
  sphere_object.add<engine::AudioSource>();
  auto& sphere = sphere_object.add<SphereScr>();
  sphere.camera = &camera;
  sphere.rotatorCsr = &rotor;
  sphere.blMain = &block_main;
  sphere.timerScr = &timer;
  sphere.butRot = &but_rot;
  sphere.tikva = &head;
  // What the player sees of the play area: the screen down to the top of the round button.
  constexpr float kPixelsPerUnit = engine::Input::kScreenHeight / 10.0f;
  constexpr float kHalfWidth = engine::Input::kScreenWidth * 0.5f / kPixelsPerUnit;
  sphere.viewMin = {-kHalfWidth, 5 - kControlsTop / kPixelsPerUnit};
  sphere.viewMax = {kHalfWidth, 5};
  sphere.smash = "sounds/smash.wav";
  sphere.starBoom = "sounds/star_boom.wav";
  sphere.addMoney = &make_wallet_bar(world, nullptr);
  sphere.coinBom = coin_burst_template();
  sphere.bombEffect = explosion_template();
  keep_explosions(world);
  sphere.starEffect = star_burst_template();
  sphere.snowexplo = snow_burst_template();
  sphere.icewall = ice_wall_template();
  sphere.explou = "sounds/bomb.wav";
  sphere.starSou = "sounds/star.wav";
  sphere.smowSou = "sounds/snowflake.wav";
  tikva.sphereScr = &sphere;
  make_trail(world, rotor, head, sphere.addMoney);

  engine::Object& spawner = world.create_object("GameControll");
  auto& game = spawner.add<GameControll>();
  game.enemys = enemy_templates();
  game.blockMain = &block_main;
  if (auto* physics = world.services().find<engine::Physics>())
    prepare_outlines(*physics, block_main, game.enemys);
  game.timerScr = &timer;
  game.sphereScr = &sphere;
  sphere.gameControll = &game;

  engine::Object& hint =
      make_ui_text(world, nullptr, "StartHint",
                   {.text = localised(world, "Press \u2190 or \u2192 to start turning"),
                    .rect = {270, 300, 520, 26 * 1.6f},
                    .font_size = 26,
                    .bold = true,
                    .order = 5,
                    .wrap = true})
          .object();
  hint.add<StartHint>().rotatorCsr = &rotor;

  // The arrows steer here; Enter, Space and the pad's south button press the round button, as
  // they do after a death to see the result.
  auto& focus = world.create_object("MenuFocus").add<engine::UiFocusRules>();
  focus.arrows_move_focus = false;
  focus.default_focus = but_rot.object().get<engine::UiButton>();

  // The back key leaves the run for the start scene. A run left this way is over, continued or
  // not: the seconds a continue carried must not start the next run part-way, nor may its used
  // offer stand.
  engine::Object& back_key = world.create_object("BackKey");
  auto& forget_run = back_key.add<ClearT>();
  back_key.add<CloseSceneESC>(kStartScene).before_leaving = [&forget_run] { forget_run.Cl(); };
  const auto* options = world.services().find<SceneOptions>();
  if (options && options->show_fps)
    make_frame_rate(world);
  if (options && options->test_aids)
    world.create_object("Reset").add<Reset>();
  load_run_sounds(world, sphere);
}

}  // namespace po::scenes
