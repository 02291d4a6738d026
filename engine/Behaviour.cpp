#include "engine/Behaviour.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

namespace {
// Game time is counted in whole frames, so a due time is met within a sliver of one step.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

World& Behaviour::world() const {
  return object_->world();
}

SequenceId Behaviour::start_sequence(Sequence sequence) {
  if (sequence.done())
    return 0;
  const SequenceId id = next_sequence_++;
  arm(sequence.promise(), world().frame(), world().time());
  sequences_.push_back({id, std::move(sequence), false});
  if (!holds_sequences_listed_)
    world().list_sequence_holder(*this);
  return id;
}

void Behaviour::stop_sequence(SequenceId id) {
  for (auto& r : sequences_) {
    if (r.id == id)
      r.stopped = true;
  }
}

void Behaviour::stop_all_sequences() {
  for (auto& r : sequences_) r.stopped = true;
}

bool Behaviour::sequence_running(SequenceId id) const {
  return std::any_of(sequences_.begin(), sequences_.end(), [id](const Running& r) {
    return r.id == id && !r.stopped && !r.sequence.done();
  });
}

std::size_t Behaviour::running_sequences() const {
  return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto& r) {
    return !r.stopped && !r.sequence.done();
  }));
}

void Behaviour::arm(Sequence::promise_type& p, std::int64_t frame, double time) {
  if (p.due_known)
    return;
  p.suspended_frame = frame;
  p.due = time + p.seconds;
  p.due_known = true;
}

void Behaviour::resume_sequences(std::int64_t frame, double time) {
  // Index loop: a step may start new sequences, which wait for the next frame.
  const std::size_t count = sequences_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (removed_ || !object_->active() || object_->pending_destroy())
      break;
    Running& r = sequences_[i];
    if (r.stopped || r.sequence.done())
      continue;
    auto& p = r.sequence.promise();
    if (p.suspended_frame >= frame)
      continue;  // never twice in a frame
    if (p.wait == Sequence::Wait::Seconds && time + kDueEpsilon < p.due)
      continue;
    p.due_known = false;
    sequences_[i].sequence.resume();
    // `r` may dangle: the step may have started sequences and grown the vector.
    Running& again = sequences_[i];
    if (!again.sequence.done())
      arm(again.sequence.promise(), frame, time);
  }
  std::erase_if(sequences_, [](const Running& r) { return r.stopped || r.sequence.done(); });
}

}  // namespace engine
