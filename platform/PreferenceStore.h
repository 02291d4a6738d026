#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

// The game's persistent key-value store: everything the player has earned lives here.
// Values are typed; a key holds one type at a time (the latest write decides).
// A key that is absent, or that holds another type than the one asked for, reads as
// 0, 0.0 or the empty text. A write is read back at once. It has reached the store when the call
// returns (it survives the game being killed right after), except in a store that writes in the
// background: there it reaches the store later, in the order of the calls, and when_written says
// when.
//
// Writes that only make sense together (the coins of a purchase and what they bought) go in
// one Batch: they reach the store all at once when it commits, or not at all.
class PreferenceStore {
 public:
  // A scope whose writes are stored together:
  //
  //   PreferenceStore::Batch batch(store);
  //   store.set_int("coin", coins - price);
  //   store.set_int("bomblvl", level + 1);
  //   batch.commit();
  //
  // Reads inside see the pending values. A batch left without commit (an early return, an
  // exception) writes nothing: every key reads as it did before it. A batch opened inside
  // another one folds into it: its commit waits for the outer one, and leaving it without
  // commit spoils the outer one, which then writes nothing either.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Stores the batch's writes; call once. What waited for them (when_written) runs now, if
    // they were stored. False when they were not (the store failed, and logged why; they are
    // kept for this launch only). An inner batch's commit is true: its writes wait for the
    // outer one's. A store that writes in the background answers true once it has the writes,
    // and runs what waited for them only if they are then stored.
    bool commit();

   private:
    PreferenceStore& store_;
    bool done_ = false;
  };

  virtual ~PreferenceStore() = default;

  virtual bool has_key(std::string_view key) const = 0;
  // Absent or of another type: 0.
  virtual int get_int(std::string_view key) const = 0;
  // Absent or of another type: 0.0.
  virtual float get_float(std::string_view key) const = 0;
  // Absent or of another type: the empty text.
  virtual std::string get_string(std::string_view key) const = 0;
  // A write that cannot be stored is logged; the value is still readable for this launch.
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;

  // Runs `action` once the writes made so far have reached the store: at once outside a batch,
  // at the commit of the outermost batch inside one (in the order the actions came), never when
  // that batch writes nothing or fails to store its writes. A store that writes in the
  // background runs it later, on the thread that asked, once the writer has stored them. What
  // the game reports as saved waits for it this way.
  virtual void when_written(std::function<void()> action);

  // True while a batch is open.
  bool in_batch() const { return depth_ > 0; }

 protected:
  // The outermost batch opens.
  virtual void begin_batch() = 0;
  // The outermost batch ends: `keep` stores its writes, otherwise they are all undone. True
  // when the writes were kept and reached the store (or, writing in the background, were taken
  // to be written).
  virtual bool end_batch(bool keep) = 0;
  // Runs what waited for the writes made so far, which end_batch or the write itself has taken:
  // here at once. A store that writes in the background runs it once they are stored;
  // `of_batch` says it waited for a batch, and is dropped if that batch cannot be stored.
  virtual void once_written(std::function<void()> action, bool of_batch);

 private:
  bool leave(bool committed);

  // Open batches, the outermost included.
  int depth_ = 0;
  // An inner batch was left without commit: the outer one writes nothing.
  bool spoiled_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace po
