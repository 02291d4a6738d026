#include "platform/PreferenceStore.h"

#include <cassert>
#include <utility>

namespace po {

PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) {
  if (store_.depth_++ == 0) {
    store_.begin_batch();
  }
}

PreferenceStore::Batch::~Batch() {
  if (!done_) {
    store_.leave(false);
  }
}

bool PreferenceStore::Batch::commit() {
  assert(!done_ && "a batch commits once");
  if (done_) {
    return false;
  }
  done_ = true;
  return store_.leave(true);
}

void PreferenceStore::when_written(std::function<void()> action) {
  if (depth_ == 0) {
    once_written(std::move(action), false);
  } else {
    waiting_.push_back(std::move(action));
  }
}

bool PreferenceStore::leave(bool committed) {
  if (!committed) {
    spoiled_ = true;
  }
  if (--depth_ > 0) {
    return committed;
  }
  const bool keep = !spoiled_;
  spoiled_ = false;
  std::vector<std::function<void()>> waiting = std::move(waiting_);
  waiting_.clear();
  // A commit that failed stored nothing: what waited for the writes does not run, as for a
  // batch left without commit.
  const bool stored = end_batch(keep) && keep;
  if (stored) {
    // An action may write again: the batch is over, so that write is one of its own.
    for (std::function<void()>& action : waiting) once_written(std::move(action), true);
  }
  return stored;
}

void PreferenceStore::once_written(std::function<void()> action, bool /*of_batch*/) {
  action();
}

}  // namespace po
