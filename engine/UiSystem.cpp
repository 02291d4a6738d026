#include "engine/UiSystem.h"

#include <algorithm>
#include <utility>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiModal.h"

namespace engine {

namespace {

bool live(const Object& o) {
  return o.active() && !o.pending_destroy();
}

bool within(const Object* o, const Object& root) {
  for (; o; o = o->parent()) {
    if (o == &root)
      return true;
  }
  return false;
}

bool contains(const std::vector<UiButton*>& order, const UiButton* button) {
  return button && std::find(order.begin(), order.end(), button) != order.end();
}

}  // namespace

template <class T>
UiSystem::Ref<T> UiSystem::Ref<T>::of(T* b) {
  if (!b)
    return {};
  return {ObjectHandle(b->object()), b};
}

template <class T>
T* UiSystem::Ref<T>::get() const {
  Object* o = object.get();
  if (!o || !behaviour)
    return nullptr;
  // Matched by address before any use: the behaviour may have been removed and freed since.
  for (const auto& b : o->behaviours()) {
    if (b.get() == behaviour)
      return b->removed() ? nullptr : dynamic_cast<T*>(b.get());
  }
  return nullptr;
}

void UiSystem::input_phase(World& world) {
  const Input& input = world.input();
  const Vec2 at = input.pointer_position();
  if (input.pointer_went_down() && input.pointer_went_up()) {
    // Both in one frame: if the pointer is down now, it came up from an earlier press first.
    if (input.pointer_held()) {
      release(at);
      press(world, at);
    } else {
      press(world, at);
      release(at);
    }
  } else if (input.pointer_went_down()) {
    press(world, at);
  } else if (input.pointer_went_up()) {
    release(at);
  }
  // A pointer player does not want a ring following them about.
  if (input.pointer_went_down())
    ring_shown_ = false;
  update_focus(world);
}

void UiSystem::press(World& world, Vec2 at) {
  // The drag target is picked before any pointer-down hook can change what lies under the press.
  dragged_object_ = {};
  const UiElement* top = nullptr;
  for (const auto& o : world.objects()) {
    if (!live(*o))
      continue;
    for (const auto& b : o->behaviours()) {
      const auto* element = dynamic_cast<const UiElement*>(b.get());
      if (!element || element->removed() || !element->rect.contains(at))
        continue;
      if (!top || element->order >= top->order)
        top = element;
    }
  }
  if (top) {
    dragged_object_ = ObjectHandle(top->object());
    drag_from_ = at;
  }
  press_button(world, at);
}

void UiSystem::release(Vec2 at) {
  release_button(at);
  end_drag(at);
}

void UiSystem::end_drag(Vec2 at) {
  Object* object = std::exchange(dragged_object_, {}).get();
  if (!object)
    return;
  const std::size_t count = object->behaviours().size();
  for (std::size_t i = 0; i < count && live(*object); ++i) {
    Behaviour& b = *object->behaviours()[i];
    if (b.started() && !b.removed())
      b.on_drag_end(drag_from_, at);
  }
}

void UiSystem::press_button(World& world, Vec2 at) {
  if (UiButton* old = pressed_.get())
    old->held_ = false;
  pressed_ = {};

  UiButton* top = nullptr;
  for (const auto& o : world.objects()) {
    if (!live(*o))
      continue;
    for (const auto& b : o->behaviours()) {
      auto* button = dynamic_cast<UiButton*>(b.get());
      if (!button || button->removed() || !button->interactable)
        continue;
      if (!button->rect.contains(at))
        continue;
      if (!top || button->order >= top->order)
        top = button;
    }
  }
  if (!top)
    return;

  Object& object = top->object();
  top->held_ = true;
  pressed_ = Ref<UiButton>::of(top);
  // A hook may add behaviours to the object; only those there now and started hear it.
  const std::size_t count = object.behaviours().size();
  for (std::size_t i = 0; i < count && live(object); ++i) {
    Behaviour& b = *object.behaviours()[i];
    if (b.started() && !b.removed())
      b.on_pointer_down();
  }
}

void UiSystem::release_button(Vec2 at) {
  UiButton* button = pressed_.get();
  pressed_ = {};
  if (!button)
    return;
  button->held_ = false;
  if (!live(button->object()) || !button->interactable || !button->rect.contains(at))
    return;
  click(*button);
}

void UiSystem::click(UiButton& button) {
  Object& object = button.object();
  const std::size_t count = object.behaviours().size();
  for (std::size_t i = 0; i < count && live(object); ++i) {
    Behaviour& b = *object.behaviours()[i];
    if (b.started() && !b.removed())
      b.on_click();
  }
  // The listeners are the click's consequences as wired in the scene; a hook above that hid the
  // button does not take the click back. Index by position: a listener may add listeners.
  for (std::size_t i = 0; i < button.on_click.size(); ++i) {
    auto listener = button.on_click[i];
    if (listener)
      listener();
  }
}

void UiSystem::press_and_click(UiButton& button) {
  Object& object = button.object();
  const std::size_t count = object.behaviours().size();
  for (std::size_t i = 0; i < count && live(object); ++i) {
    Behaviour& b = *object.behaviours()[i];
    if (b.started() && !b.removed())
      b.on_pointer_down();
  }
  // As with the pointer: a press whose hooks hid or disabled the button clicks nothing.
  if (live(object) && !button.removed() && button.interactable)
    click(button);
}

void UiSystem::update_focus(World& world) {
  const Input& input = world.input();
  auto down = [&input](Key k) { return input.key_went_down(k); };
  const bool tab = down(Key::Tab);
  const bool back_arrow = down(Key::Up) || down(Key::Left);
  const bool next_arrow = down(Key::Down) || down(Key::Right);
  const bool activate = down(Key::Return) || down(Key::Space) || down(Key::PadSouth);
  const bool start = down(Key::PadStart);
  // Nothing to follow while the ring is hidden and no focus key is used: a pointer player's
  // frames (and every busy frame of a run) cost nothing here. What changed meanwhile is caught up
  // with below once a key comes.
  if (!ring_shown_ && !tab && !back_arrow && !next_arrow && !activate && !start) {
    show_ring_on(nullptr);
    return;
  }

  const bool new_scene = follow_scene_and_layers(world);
  const UiFocusRules* rules = rules_.get();
  UiModal* layer = layers_.empty() ? nullptr : layers_.back().layer.get();
  const std::vector<UiButton*> order = focus_order(world, layer);
  // The same scene built again by the last press: its button of the same name, if it has one.
  if (new_scene && !layer && world.current_scene() == focus_scene_ &&
      world.scene_loads() == focus_loads_ + 1) {
    for (UiButton* b : order) {
      if (b->object().name() == focus_name_) {
        focus_ = Ref<UiButton>::of(b);
        break;
      }
    }
  }
  if (!contains(order, focus_.get()))
    focus_ = Ref<UiButton>::of(default_focus(order));

  // Where the arrows steer, only Tab brings the ring out; on a menu every focus key does.
  const bool menu = layer || !rules || rules->arrows_move_focus;
  int step = 0;
  if (tab)
    step = input.key_held(Key::Shift) ? -1 : 1;
  else if (menu && back_arrow)
    step = -1;
  else if (menu && next_arrow)
    step = 1;
  if (step != 0 && !order.empty()) {
    if (!ring_shown_) {
      // The first move shows where the focus is rather than leaving it unseen.
      ring_shown_ = true;
    } else {
      const auto at = std::find(order.begin(), order.end(), focus_.get()) - order.begin();
      const auto n = static_cast<std::ptrdiff_t>(order.size());
      focus_ = Ref<UiButton>::of(order[static_cast<std::size_t>(((at + step) % n + n) % n)]);
    }
  }

  UiButton* pressed = nullptr;
  if (activate) {
    pressed = ring_shown_ ? focus_.get() : default_focus(order);
    if (pressed && menu) {
      focus_ = Ref<UiButton>::of(pressed);
      ring_shown_ = true;
    }
  } else if (start && !layer && rules && contains(order, rules->start_button)) {
    pressed = rules->start_button;
  }
  show_ring_on(ring_shown_ ? focus_.get() : nullptr);
  // Before the press, which may load a scene.
  if (const UiButton* focused = focus_.get()) {
    focus_name_ = focused->object().name();
    focus_scene_ = world.current_scene();
    focus_loads_ = world.scene_loads();
  }
  if (pressed)
    press_and_click(*pressed);
}

bool UiSystem::follow_scene_and_layers(World& world) {
  auto* rules = world.find_first<UiFocusRules>();
  const bool new_scene = rules != rules_.get();
  if (new_scene) {
    // Another scene: its buttons are new, and a scene whose arrows steer starts without a ring.
    rules_ = Ref<UiFocusRules>::of(rules);
    focus_ = {};
    layers_.clear();
    if (rules && !rules->arrows_move_focus)
      ring_shown_ = false;
  }

  std::vector<UiModal*> open;
  for (UiModal* m : world.find_all<UiModal>()) {
    if (!m->removed())
      open.push_back(m);
  }
  auto is_open = [&open](const OpenLayer& l) {
    UiModal* m = l.layer.get();
    return m && std::find(open.begin(), open.end(), m) != open.end();
  };
  // Closed layers give the focus back, the newest first.
  while (!layers_.empty() && !is_open(layers_.back())) {
    focus_ = layers_.back().focus_before;
    layers_.pop_back();
  }
  std::erase_if(layers_, [&is_open](const OpenLayer& l) { return !is_open(l); });
  for (UiModal* m : open) {
    const bool known = std::any_of(layers_.begin(), layers_.end(),
                                   [m](const OpenLayer& l) { return l.layer.get() == m; });
    if (!known) {
      layers_.push_back({Ref<UiModal>::of(m), focus_});
      focus_ = {};
    }
  }
  return new_scene;
}

UiButton* UiSystem::default_focus(const std::vector<UiButton*>& order) const {
  UiButton* wanted = nullptr;
  if (!layers_.empty()) {
    if (const UiModal* layer = layers_.back().layer.get())
      wanted = layer->default_focus;
  } else if (const UiFocusRules* rules = rules_.get()) {
    wanted = rules->default_focus;
  }
  if (contains(order, wanted))
    return wanted;
  return order.empty() ? nullptr : order.front();
}

void UiSystem::show_ring_on(UiButton* button) {
  UiButton* old = ring_on_.get();
  if (old == button)
    return;
  if (old)
    old->focus_ring_shown_ = false;
  if (button)
    button->focus_ring_shown_ = true;
  ring_on_ = Ref<UiButton>::of(button);
}

std::vector<UiButton*> UiSystem::focus_order(World& world, const UiModal* layer) {
  std::vector<UiButton*> order;
  for (const auto& o : world.objects()) {
    if (!live(*o) || (layer && !within(o.get(), layer->object())))
      continue;
    for (const auto& b : o->behaviours()) {
      auto* button = dynamic_cast<UiButton*>(b.get());
      if (button && !button->removed() && button->interactable && button->focusable)
        order.push_back(button);
    }
  }
  // Top to bottom, then each row left to right; equal places keep creation order.
  std::stable_sort(order.begin(), order.end(),
                   [](const UiButton* a, const UiButton* b) { return a->rect.y < b->rect.y; });
  for (auto row = order.begin(); row != order.end();) {
    const float top = (*row)->rect.y;
    auto end = std::find_if(row, order.end(),
                            [top](const UiButton* b) { return b->rect.y - top > kRowTolerance; });
    std::stable_sort(row, end,
                     [](const UiButton* a, const UiButton* b) { return a->rect.x < b->rect.x; });
    row = end;
  }
  return order;
}

std::optional<Vec2> UiSystem::centre_of(World& world, std::string_view object_name) {
  for (const auto& o : world.objects()) {
    if (!live(*o) || o->name() != object_name)
      continue;
    if (auto* button = o->get<UiButton>())
      return button->rect.centre();
    if (auto* element = o->get<UiElement>())
      return element->rect.centre();
  }
  return std::nullopt;
}

bool UiSystem::pointer_over_ui(World& world, Vec2 screen_point) {
  for (const auto& o : world.objects()) {
    if (!live(*o))
      continue;
    for (const auto& b : o->behaviours()) {
      const auto* button = dynamic_cast<const UiButton*>(b.get());
      if (button && !button->removed() && button->rect.contains(screen_point))
        return true;
    }
  }
  return false;
}

}  // namespace engine
