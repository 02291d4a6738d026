#include "engine/UiSystem.h"

#include <utility>

#include "engine/Object.h"
#include "engine/UiButton.h"

namespace engine {

namespace {

bool live(const Object& o) {
  return o.active() && !o.pending_destroy();
}

}  // namespace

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
  if (UiButton* old = pressed_button())
    old->held_ = false;
  pressed_ = nullptr;
  pressed_object_ = {};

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
  pressed_ = top;
  pressed_object_ = ObjectHandle(object);
  // A hook may add behaviours to the object; only those there now and started hear it.
  const std::size_t count = object.behaviours().size();
  for (std::size_t i = 0; i < count && live(object); ++i) {
    Behaviour& b = *object.behaviours()[i];
    if (b.started() && !b.removed())
      b.on_pointer_down();
  }
}

void UiSystem::release_button(Vec2 at) {
  UiButton* button = pressed_button();
  pressed_ = nullptr;
  pressed_object_ = {};
  if (!button)
    return;
  button->held_ = false;
  Object& object = button->object();
  if (!live(object) || !button->interactable || !button->rect.contains(at))
    return;

  const std::size_t count = object.behaviours().size();
  for (std::size_t i = 0; i < count && live(object); ++i) {
    Behaviour& b = *object.behaviours()[i];
    if (b.started() && !b.removed())
      b.on_click();
  }
  // The listeners are the click's consequences as wired in the scene; a hook above that hid the
  // button does not take the click back. Index by position: a listener may add listeners.
  for (std::size_t i = 0; i < button->on_click.size(); ++i) {
    auto listener = button->on_click[i];
    if (listener)
      listener();
  }
}

UiButton* UiSystem::pressed_button() const {
  Object* object = pressed_object_.get();
  if (!object || !pressed_)
    return nullptr;
  // Matched by address before any use: the button may have been removed and freed since.
  for (const auto& b : object->behaviours()) {
    if (b.get() == pressed_) {
      return b->removed() ? nullptr : dynamic_cast<UiButton*>(b.get());
    }
  }
  return nullptr;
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
