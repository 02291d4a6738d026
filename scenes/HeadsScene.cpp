#include "scenes/HeadsScene.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Input.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/SwipeDetector.h"
#include "platform/Localisation.h"
#include "rewards/CellFlash.h"
#include "rewards/CheckUnlockHead.h"
#include "rewards/CurrentHeadMark.h"
#include "rewards/LogoPop.h"
#include "rewards/SelectHead.h"
#include "rewards/SetHead.h"
#include "scenes/HeadCatalogue.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/WalletKit.h"
#include "shell/CloseSceneESC.h"
#include "shell/GridViewController.h"
#include "shell/PageView.h"
#include "shell/SetAnimSt.h"
#include "state/ChechMoney.h"

namespace po::scenes {

namespace {

// Draw orders: the card, the cells' faces, their looks, the drag surface (over the locked
// looks, under the open heads' controls, so a drag anywhere on the card turns the page and a
// tap on an open head chooses it), the worn mark, then the page's own controls and the
// effects of the reveal on top.
constexpr int kCardOrder = 0;
constexpr int kCellOrder = 2;
constexpr int kLookOrder = 4;
constexpr int kDragOrder = 5;
constexpr int kHeadOrder = 6;
constexpr int kMarkOrder = 7;
constexpr int kControlOrder = 10;
constexpr int kEffectOrder = 30;

constexpr int kTiers = 3;
constexpr int kCellsPerPage = 9;
constexpr engine::UiRect kCard{270, 468, 504, 520};
constexpr float kCellSize = 124;
constexpr float kCellStep = 136;
constexpr float kGridTop = 338;  // the centre of the first row
constexpr float kDotsY = 694;
constexpr float kLabelY = 746;
constexpr engine::UiRect kBuyButton{270, 794, 260, 76};
constexpr float kBackY = 916;
constexpr float kPixelsPerUnit = engine::Input::kScreenHeight / 10.0f;

// Each page's heading, from the gentlest tier to the fanciest.
constexpr std::array<const char*, kTiers> kPageTitles = {text_key("Spooky"), text_key("Creepy"),
                                                         text_key("Legendary")};

// The heads won by surviving: their locked cells say how long.
constexpr int kFirstTimeHead = 9;
constexpr int kSecondTimeHead = 18;

engine::UiRect cell_rect(int head) {
  const int slot = head % kCellsPerPage;
  return {270 + kCellStep * static_cast<float>(slot % 3 - 1),
          kGridTop + kCellStep * static_cast<float>(slot / 3), kCellSize, kCellSize};
}

std::string numbered(const char* name, int i) {
  return name + std::to_string(i);
}

// The look of a locked head: its silhouette, with a padlock for a head on sale or the run's
// length that wins it.
engine::Object& locked_look(engine::World& world, engine::Object& cell, int head,
                            const std::string& sprite) {
  const engine::UiRect r = cell_rect(head);
  engine::Object& look = world.create_object(numbered("Locked", head), &cell);
  engine::UiImage& shadow =
      add_ui_image(look, {.sprite = sprite, .rect = {r.x, r.y - 6, 84, 84}, .order = kLookOrder});
  shadow.tint = {34, 20, 70, 255};
  if (head == kFirstTimeHead || head == kSecondTimeHead) {
    make_ui_image(world, &look, "LockedClock",
                  {.sprite = "sprites/ui/howto_stopwatch.svg",
                   .rect = {r.x - 24, r.y + 40, 30, 30},
                   .order = kLookOrder + 1});
    engine::UiText& seconds = make_ui_text(world, &look, "LockedSeconds",
                                           {.text = head == kFirstTimeHead ? "40 s" : "80 s",
                                            .rect = {r.x + 14, r.y + 41, 60, 26},
                                            .font_size = 19,
                                            .color = kTitleGold,
                                            .bold = true,
                                            .order = kLookOrder + 1,
                                            .outline = 2});
    seconds.align = engine::UiText::Align::Left;
  } else {
    make_ui_image(world, &look, "Padlock",
                  {.sprite = "sprites/ui/padlock.svg",
                   .rect = {r.x + 34, r.y + 34, 38, 38},
                   .order = kLookOrder + 1});
  }
  return look;
}

// The look of an open head: the head in its colours, which is the control that chooses it, and
// the mark shown while it is the one worn.
engine::Object& open_look(engine::World& world, engine::Object& cell, int head,
                          const std::string& sprite, SetHead& current, engine::Object*& mark) {
  const engine::UiRect r = cell_rect(head);
  engine::Object& look = world.create_object(numbered("Open", head), &cell);
  engine::Object& choose =
      make_ui_image(world, &look, numbered("Head", head),
                    {.sprite = sprite, .rect = {r.x, r.y, 96, 96}, .order = kHeadOrder});
  auto& button = choose.add<engine::UiButton>();
  button.rect = r;
  button.order = kHeadOrder;
  auto& select = choose.add<SelectHead>();
  select.head_id = head;
  select.setHead = &current;
  on_click_with_sound(choose, [&select] { select.Select(); });

  mark = &world.create_object(numbered("Worn", head), &look);
  auto& rim = mark->add<engine::UiPanel>();
  rim.rect = r;
  rim.color = {0, 0, 0, 0};
  rim.corner_radius = 20;
  rim.border_color = kTitleGold;
  rim.border_width = 4;
  rim.order = kMarkOrder;
  make_ui_image(world, mark, "WornBadge",
                {.sprite = "sprites/ui/worn_badge.svg",
                 .rect = {r.x + 42, r.y - 42, 36, 36},
                 .order = kMarkOrder + 1});
  look.set_active(false);
  return look;
}

// A head's cell: its face, then the locked look, then the open look (the shop relies on that
// order).
engine::Object& make_cell(engine::World& world, engine::Object& page, int head,
                          const std::string& sprite, SetHead& current, engine::Object*& mark) {
  engine::Object& cell = world.create_object(numbered("Cell", head), &page);
  auto& face = cell.add<engine::UiPanel>();
  face.rect = cell_rect(head);
  face.color = with_alpha(kCardRim, 150);
  face.corner_radius = 20;
  face.border_color = with_alpha(kCardLine, 200);
  face.border_width = 2;
  face.order = kCellOrder;
  locked_look(world, cell, head, sprite);
  open_look(world, cell, head, sprite, current, mark);
  return cell;
}

// The highlight a reveal puts on each candidate in turn: a gold frame that flashes and fades.
engine::Template highlight_effect() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("RandEffect");
    add_ui_image(root, {.sprite = "sprites/ui/cell_highlight.svg",
                        .rect = {0, 0, kCellSize + 16, kCellSize + 16},
                        .order = kEffectOrder});
    make_ui_image(world, &root, "Glow",
                  {.sprite = "sprites/ui/glow.svg",
                   .rect = {0, 0, kCellSize * 1.6f, kCellSize * 1.6f},
                   .order = kEffectOrder - 1});
    auto& flash = root.add<CellFlash>();
    flash.seconds = 0.48f;
    flash.fade_seconds = 0.3f;
    flash.grow_from = 1.18f;
    flash.grow_to = 1.0f;
    return root;
  };
}

// The burst on the head that opens: rays and a flash of light, and sparks flying out.
engine::Template open_effect() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("OpenEffect");
    add_ui_image(
        root,
        {.sprite = "sprites/ui/reveal_rays.svg", .rect = {0, 0, 230, 230}, .order = kEffectOrder});
    make_ui_image(
        world, &root, "Flash",
        {.sprite = "sprites/ui/glow.svg", .rect = {0, 0, 200, 200}, .order = kEffectOrder});
    constexpr int kSparks = 10;
    for (int i = 0; i < kSparks; ++i) {
      const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSparks;
      const float size = i % 2 == 0 ? 26.0f : 18.0f;
      make_ui_image(world, &root, numbered("Spark", i),
                    {.sprite = "sprites/ui/sparkle.svg",
                     .rect = {24 * std::cos(a), 24 * std::sin(a), size, size},
                     .order = kEffectOrder + 1});
    }
    auto& flash = root.add<CellFlash>();
    flash.seconds = 1.3f;
    flash.fade_in_seconds = 0.05f;
    flash.fade_seconds = 0.7f;
    flash.grow_from = 0.4f;
    flash.grow_to = 1.25f;
    flash.spread_to = 4.2f;
    return root;
  };
}

}  // namespace

void build_heads_scene(engine::World& world) {
  make_camera(world);
  make_backdrop(world);
  const std::vector<std::string> sprites = head_sprites();

  // The title and the head worn now, large, on a glow.
  make_ui_text(world, nullptr, "HeadsTitle",
               {.text = localised(world, "Heads"),
                .rect = {270, 40, 220, 56},
                .font_size = 40,
                .color = kTitleGold,
                .bold = true,
                .order = kControlOrder,
                .outline = 3});
  make_ui_image(world, nullptr, "LogoGlow",
                {.sprite = "sprites/ui/glow.svg", .rect = {270, 140, 210, 150}, .order = 1});
  engine::Object& logo =
      make_ui_image(world, nullptr, "CurrentHead",
                    {.sprite = sprites.front(), .rect = {270, 140, 112, 112}, .order = 2});
  auto& logo_head = logo.add<SetHead>(SetHead::kImage);
  auto& logo_pop = logo.add<LogoPop>();
  logo_head.on_shown.push_back([&logo_pop](int) { logo_pop.pop(); });

  make_card(world, nullptr, "HeadsCard",
            {.rect = kCard, .opacity = 225, .corner_radius = 30, .order = kCardOrder});

  // The pages: one per tier, shown by the page parameter "st" that the arrows, the drags and
  // the swipes write.
  engine::Object& pages_root = world.create_object("HeadsPages");
  auto& animator = pages_root.add<engine::Animator>();
  auto& arrows = pages_root.add<SetAnimSt>();
  auto& view = pages_root.add<PageView>();
  auto& swipes = pages_root.add<SwipeDetector>();
  swipes.detectSwipeOnlyAfterRelease = true;

  engine::Object& shop_object = world.create_object("CheckUnlockHead");
  auto& shop = shop_object.add<CheckUnlockHead>();
  shop_object.add<engine::AudioSource>();
  shop.checkCell = "sounds/reveal_tick.wav";
  shop.openCell = "sounds/reveal_open.wav";
  shop.randEffect = highlight_effect();
  shop.openEffect = open_effect();
  shop.logoHed = &logo_head;
  shop.pages = &animator;
  // The balance at the top left pays for the tiers.
  shop.addMoney = &make_wallet_bar(world, nullptr);

  auto& worn = shop_object.add<CurrentHeadMark>();
  worn.marks.resize(kHeadCount, nullptr);
  logo_head.on_shown.push_back([&worn](int head) { worn.show(head); });

  for (int tier = 0; tier < kTiers; ++tier) {
    engine::Object& page = world.create_object(numbered("HeadsPage", tier), &pages_root);
    view.pages.push_back(&page);
    make_ui_text(world, &page, numbered("HeadsPageTitle", tier),
                 {.text = localised(world, kPageTitles[tier]),
                  .rect = {270, 246, 360, 44},
                  .font_size = 30,
                  .color = kAmber,
                  .bold = true,
                  .order = kControlOrder,
                  .outline = 2});
    for (int slot = 0; slot < kCellsPerPage; ++slot) {
      const int head = tier * kCellsPerPage + slot;
      engine::Object*& mark = worn.marks[static_cast<std::size_t>(head)];
      shop.panel_head.push_back(
          &make_cell(world, page, head, sprites[static_cast<std::size_t>(head)], logo_head, mark));
    }

    engine::UiText& label = make_ui_text(world, &page, numbered("TierLabel", tier),
                                         {.text = localised(world, "Open a random head"),
                                          .rect = {270, kLabelY, 420, 30},
                                          .font_size = 22,
                                          .order = kControlOrder});
    shop.openTextList.push_back(&label.object());
    // The price is on the button; under it, a ribbon says when the balance is short.
    engine::Object& button = make_buy_button(world, &page, numbered("BuyTier", tier),
                                             {.rect = kBuyButton, .order = kControlOrder})
                                 .object();
    shop.openButtonList.push_back(&button);
    on_click_with_sound(button, [&shop, tier] { shop.RandomOpen(tier); });
    engine::UiText& done = make_ui_text(world, &page, numbered("TierComplete", tier),
                                        {.text = localised(world, "Every head here is yours!"),
                                         .rect = {270, kBuyButton.y, 440, 40},
                                         .font_size = 26,
                                         .color = kTitleGold,
                                         .bold = true,
                                         .order = kControlOrder,
                                         .outline = 2});
    done.object().set_active(false);
    shop.soldOutList.push_back(&done.object());
  }

  // The ways off the page, hidden while a reveal runs: the arrows, the drag surface and the
  // swipe area, the back button and the back key.
  engine::Object& navigation = world.create_object("HeadsNavigation");
  shop.evenS = &navigation;

  engine::Object& surface = world.create_object("HeadsDragArea", &navigation);
  auto& surface_button = surface.add<engine::UiButton>();
  surface_button.rect = kCard;
  surface_button.order = kDragOrder;
  surface_button.focusable = false;  // a surface for drags, not a control the keys stop on
  surface.add<GridViewController>().animator = &animator;

  engine::Object& area = world.create_object("HeadsTouchArea", &navigation);
  area.set_local_position({0, (engine::Input::kScreenHeight * 0.5f - kCard.y) / kPixelsPerUnit});
  auto& box = area.add<engine::BoxCollider>(
      engine::Vec2{kCard.width / kPixelsPerUnit, kCard.height / kPixelsPerUnit});
  box.is_trigger = true;
  swipes.touchArea = &area;

  engine::Object& previous = make_button(world, &navigation, "HeadsPrev",
                                         {.sprite = "sprites/button_left.svg",
                                          .centre = {150, kDotsY},
                                          .size = {60, 60},
                                          .order = kControlOrder});
  on_click_with_sound(previous, [&arrows] { arrows.left(); });
  engine::Object& next = make_button(world, &navigation, "HeadsNext",
                                     {.sprite = "sprites/button_right.svg",
                                      .centre = {390, kDotsY},
                                      .size = {60, 60},
                                      .order = kControlOrder});
  on_click_with_sound(next, [&arrows] { arrows.right(); });
  view.previous = &previous;
  view.next = &next;
  for (int i = 0; i < kTiers; ++i) {
    view.dots.push_back(
        &make_ui_image(world, nullptr, numbered("HeadsDot", i),
                       {.sprite = "sprites/ui/howto_dot.svg",
                        .rect = {238.0f + 32.0f * static_cast<float>(i), kDotsY, 20, 20},
                        .order = kControlOrder}));
  }

  make_back_button(world, &navigation, {270, kBackY}, {200, 64});
  // The back key leads to the start scene, like the back button.
  world.create_object("BackKey", &navigation).add<CloseSceneESC>(kStartScene);
}

}  // namespace po::scenes
