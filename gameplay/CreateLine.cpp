#include "gameplay/CreateLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/LineRenderer.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/RotatorCsr.h"
#include "platform/Platform.h"
#include "state/AddMoney.h"
#include "state/Economic.h"
#include "state/TagsEnum.h"

namespace po {

namespace {
// Enough for a circle at any frame rate the game runs at (a circle takes about two seconds), so
// the first circle of a run does not grow the storage frame by frame either.
constexpr std::size_t kReservedPoints = 256;
constexpr std::size_t kTrackedPointChild = 2;
}  // namespace

void CreateLine::on_after_frame() {
  GoCirclMove();
  CheckFinishCircl();
}

void CreateLine::SetNewVector() {
  startMove = false;
  // Its first step runs at once and takes the current points into the fading line. A path of
  // fewer than two points shows nothing, so it leaves no fading line either (two steering
  // inputs in one frame, say).
  if (points.size() >= 2)
    start_sequence(UnLine(material));
  points.clear();
  length_ = 0;
  startMove = true;
}

void CreateLine::GoCirclMove() {
  if (rotor && rotor->block)
    startMove = false;
  if (!startMove)
    return;
  engine::Object* point = tracked_point();
  if (!point)
    return;
  const engine::Vec2 at = point->world_position();
  if (std::find(points.begin(), points.end(), at) == points.end()) {
    if (!points.empty())
      length_ += (at - points.back()).length();
    if (points.capacity() == 0)
      points.reserve(kReservedPoints);
    points.push_back(at);
  }

  // The one live trail, shown with all the recorded points. It is kept from frame to frame
  // rather than made anew, and made again only if something else destroyed it.
  engine::Object* line_object = live_line_.get();
  if (!line_object || line_object->pending_destroy()) {
    line_object = &world().create_object("line");
    line_object->set_tag(std::string(name_of(TagsEnum::line)));
    auto& line = line_object->add<engine::LineRenderer>();
    line.points.reserve(std::max(points.capacity(), kReservedPoints));
    live_line_ = engine::ObjectHandle(*line_object);
  }
  AddLine(*line_object->get<engine::LineRenderer>(), points, material);
}

void CreateLine::CheckFinishCircl() {
  if (length_ < kCircleLength || !startMove)
    return;
  engine::Object* point = tracked_point();
  SetNewVector();
  if (efect && point) {
    engine::Object& made = world().instantiate(efect);
    made.set_world_position(point->world_position());
    world().destroy(made, kEfectSeconds);
  }
  // An even number from 10 to 18: 5 to 9, doubled.
  const int coins =
      world().random().range(Economic::addSpinCoins1, Economic::addSpinCoins2 - 1) * 2;
  if (world().events_enabled())
    world().emit("circle", {{"coins", coins}});
  if (addMoney)
    addMoney->Add(coins);
  for (const auto& listener : OnSpinFinish) listener();
}

void CreateLine::AddLine(engine::LineRenderer& line, const std::vector<engine::Vec2>& path,
                         const std::string& lineMaterial) const {
  line.width = kWidth;
  line.end_width = kWidth;
  line.world_space = true;
  line.texture = lineMaterial;
  line.start_color = startColor;
  line.end_color = endColor;
  line.sorting_layer = sortingLayer;
  line.order = sortingOrder;
  // Within the capacity already there, this copies without allocating.
  line.points.assign(path.begin(), path.end());
}

engine::Sequence CreateLine::UnLine(std::string lineMaterial) {
  engine::Object& line_object = world().create_object("line");
  auto& line = line_object.add<engine::LineRenderer>();
  AddLine(line, points, lineMaterial);
  // The fade ends with this behaviour's sequences (its object switched off, say); the line
  // must not stay up frozen then, so it goes a little after its fade would have ended anyway.
  world().destroy(line_object, kFadeBackstopSeconds);
  const engine::ObjectHandle handle(line_object);
  for (;;) {
    engine::Object* o = handle.get();
    if (!o)
      co_return;
    auto* fading = o->get<engine::LineRenderer>();
    fading->width -= kFadeStep;
    fading->end_width -= kFadeStep;
    if (fading->width <= 0) {
      world().destroy(*o);
      co_return;
    }
    co_await engine::wait_seconds(kFadeStepSeconds);
  }
}

engine::Object* CreateLine::tracked_point() {
  // Looked up once: the head, a sibling before the point, is destroyed at a death, and the
  // point must not then become child 1 and out of reach.
  if (!point_looked_up_) {
    point_looked_up_ = true;
    const auto& children = object().children();
    if (children.size() > kTrackedPointChild)
      point_ = engine::ObjectHandle(*children[kTrackedPointChild]);
    else
      debug_log(world()).write("CreateLine: the object has no third child to follow; no trail");
  }
  return point_.get();
}

}  // namespace po
