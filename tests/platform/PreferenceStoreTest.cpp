/*
 * Holds the preference stores to one set of rules by running the same tests over each backend:
 * typed reads and writes, batches that store all or nothing, and callbacks that wait for a commit.
 * Tables supply the writes and the expected reads, and the parameter picks the store that
 * PreferenceStoreRules opens. The file store is run twice, once read through the object that wrote
 * and once through a new object over the same file. Separate tests cover what
 * ObservedPreferenceStore reports to its observer and when.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/ScratchDirectory.h"
#include "platform/ScratchPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace po {
namespace {

using Written = std::variant<int, float, std::string>;

// Writes to one key in order, then what each typed read of it must give.
struct TypedCase {
  std::string key;
  std::vector<Written> writes;
  // Presence is separate from the values, because a stored 0 or an empty text reads the same as an
  // absent key.
  bool present;
  // A read of another type than the last write gives that type's default, so a case with writes
  // has at most one of these three set to something else.
  int as_int;
  float as_float;
  std::string as_string;
};

const std::vector<TypedCase>& typed_cases() {
  // A NaN is unequal to itself, and -0.0f equals 0.0f, so these cases mean something only because
  // the test compares the bits of the floats.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr int kIntMin = std::numeric_limits<int>::min();
  constexpr int kIntMax = std::numeric_limits<int>::max();
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  constexpr float kSubnormal = std::numeric_limits<float>::denorm_min();
  // The key doubles as the name of the case. All cases go into one store together, so a new case
  // needs a key of its own. The last one uses the empty key, which must work like any other. The
  // text with a NUL passes its length of 3, since it would otherwise end after "a".
  static const std::vector<TypedCase> cases = {
      {"absent", {}, false, 0, 0.0f, ""},
      {"int", {42}, true, 42, 0.0f, ""},
      {"zero int is present", {0}, true, 0, 0.0f, ""},
      {"smallest int", {kIntMin}, true, kIntMin, 0.0f, ""},
      {"largest int", {kIntMax}, true, kIntMax, 0.0f, ""},
      {"float is not read as int", {2.75f}, true, 0, 2.75f, ""},
      {"inexact float", {0.1f}, true, 0, 0.1f, ""},
      {"whole float stays a float", {3.0f}, true, 0, 3.0f, ""},
      {"negative zero float", {-0.0f}, true, 0, -0.0f, ""},
      {"subnormal float", {kSubnormal}, true, 0, kSubnormal, ""},
      {"largest float", {kFloatMax}, true, 0, kFloatMax, ""},
      {"infinite float", {-kInfinity}, true, 0, -kInfinity, ""},
      {"not-a-number float", {kNaN}, true, 0, kNaN, ""},
      {"text", {std::string("on")}, true, 0, 0.0f, "on"},
      {"digits as text are no number", {std::string("42")}, true, 0, 0.0f, "42"},
      {"empty text is present", {std::string()}, true, 0, 0.0f, ""},
      {"text with a NUL byte", {std::string("a\0b", 3)}, true, 0, 0.0f, std::string("a\0b", 3)},
      {"text with UTF-8", {std::string("тыква 🎃")}, true, 0, 0.0f, "тыква 🎃"},
      {"int overwritten by text", {7, std::string("seven")}, true, 0, 0.0f, "seven"},
      {"text overwritten by float", {std::string("x"), 2.5f}, true, 0, 2.5f, ""},
      {"float overwritten by int", {2.5f, 9}, true, 9, 0.0f, ""},
      {"", {5}, true, 5, 0.0f, ""},
  };
  return cases;
}

void apply(PreferenceStore& store, const std::string& key, const Written& value) {
  // get_if gives null when the variant holds another type, so the branches try int, then float,
  // and what is left can only be the string.
  if (const int* i = std::get_if<int>(&value)) {
    store.set_int(key, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    store.set_float(key, *f);
  } else {
    store.set_string(key, std::get<std::string>(value));
  }
}

// Every store must keep the same rules; the file store is checked both on the object that
// wrote and on a new one that reads the file back; the scratch store over an empty one.
enum class Backend { kMemory, kObserved, kSqlite, kSqliteReopened, kScratch };

// GoogleTest appends this to the test's name and accepts only letters, digits and underscores
// there, with no two alike.
std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
  switch (info.param) {
    case Backend::kMemory:
      return "Memory";
    case Backend::kObserved:
      return "Observed";
    case Backend::kSqlite:
      return "Sqlite";
    case Backend::kSqliteReopened:
      return "SqliteReopened";
    case Backend::kScratch:
      return "Scratch";
  }
  // Reached only for a value outside the enumerators. The switch has no default label, so a
  // compiler can warn when a new backend is not handled.
  return "Unknown";
}

class PreferenceStoreRules : public ::testing::TestWithParam<Backend> {
 protected:
  // `file` names the file store's file in the test's folder.
  std::unique_ptr<PreferenceStore> open(const std::string& file = "prefs.sqlite3") {
    // The observed and scratch stores work over `inner_`, a member that outlives the pointer
    // returned here. Both SQLite backends build the same object; what sets the second apart is
    // that the tests close it and call `open` again with the same file name.
    switch (GetParam()) {
      case Backend::kMemory:
        return std::make_unique<MemoryPreferenceStore>();
      case Backend::kObserved:
        return std::make_unique<ObservedPreferenceStore>(
            inner_, [](std::string_view, const nlohmann::json&) {});
      case Backend::kSqlite:
      case Backend::kSqliteReopened:
        return std::make_unique<SqlitePreferenceStore>(dir_.path() / file, log_,
                                                       test::fixed_utc_now);
      case Backend::kScratch:
        return std::make_unique<ScratchPreferenceStore>(inner_);
    }
    return nullptr;
  }

  test::ScratchDirectory dir_;
  MemoryDebugLog log_;
  MemoryPreferenceStore inner_;
};

TEST_P(PreferenceStoreRules, EachReadGivesTheLatestWriteOfItsTypeOrTheDefault) {
  std::unique_ptr<PreferenceStore> store = open();
  for (const TypedCase& c : typed_cases()) {
    // All writes of all cases happen before the first read, so a write that disturbed another key
    // would show up below.
    for (const Written& value : c.writes) {
      apply(*store, c.key, value);
    }
  }
  if (GetParam() == Backend::kSqliteReopened) {
    // The old store has to be gone before the new one opens the file. Assigning directly would
    // open the second while the first was still alive.
    store.reset();
    store = open();
  }
  for (const TypedCase& c : typed_cases()) {
    SCOPED_TRACE("key '" + c.key + "'");
    EXPECT_EQ(store->has_key(c.key), c.present);
    EXPECT_EQ(store->get_int(c.key), c.as_int);
    // Bit for bit: a stored float must come back as the very same float, sign of zero included.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->get_float(c.key)),
              std::bit_cast<std::uint32_t>(c.as_float));
    EXPECT_EQ(store->get_string(c.key), c.as_string);
  }
  // Reading a key as every type is this test's doing; the file store notes those reads, and
  // nothing else.
  EXPECT_THAT(log_.lines(), ::testing::Each(::testing::HasSubstr("where the game reads")));
}

// This covers the fixture's tests further down as well, because GoogleTest combines them with the
// values when the program starts, not at this point in the source.
INSTANTIATE_TEST_SUITE_P(AllStores, PreferenceStoreRules,
                         ::testing::Values(Backend::kMemory, Backend::kObserved, Backend::kSqlite,
                                           Backend::kSqliteReopened, Backend::kScratch),
                         backend_name);

struct Event {
  std::string key;
  nlohmann::json value;
  // What the inner store held for the key when the observer ran.
  nlohmann::json inner_value;
};

TEST(ObservedPreferenceStore, ReportsEachWriteOnceTheInnerStoreHoldsIt) {
  MemoryPreferenceStore inner;
  std::vector<Event> events;
  // The observer runs inside the write and looks the key up in the inner store by the type of the
  // reported value. Had the report gone out before the write, `held` would be the old value or a
  // default.
  ObservedPreferenceStore store(inner, [&](std::string_view key, const nlohmann::json& value) {
    nlohmann::json held;
    if (value.is_number_integer()) {
      held = inner.get_int(key);
    } else if (value.is_number_float()) {
      // The reported number is a double, so the float is widened the same way before the two are
      // compared.
      held = static_cast<double>(inner.get_float(key));
    } else {
      held = inner.get_string(key);
    }
    events.push_back({std::string(key), value, held});
  });

  store.set_int("coin", 750);
  store.set_float("datacof", 0.1f);
  store.set_string("sound", "off");
  store.set_int("coin", 750);  // an unchanged value is still a write

  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].key, "coin");
  EXPECT_TRUE(events[0].value.is_number_integer());
  EXPECT_EQ(events[0].value, 750);
  EXPECT_EQ(events[1].key, "datacof");
  ASSERT_TRUE(events[1].value.is_number_float());
  // The float widened, not the decimal the caller typed: 0.1f is 0.100000001490116...
  EXPECT_EQ(events[1].value.get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(events[2].key, "sound");
  EXPECT_EQ(events[2].value, "off");
  EXPECT_EQ(events[3].key, "coin");
  for (const Event& event : events) {
    EXPECT_EQ(event.inner_value, event.value) << event.key;
  }
}

TEST(ObservedPreferenceStore, ReadsComeFromTheInnerStoreAndReportNothing) {
  MemoryPreferenceStore inner;
  // These values go into the inner store directly, before the observing one exists, so a count of
  // 0 at the end speaks for the reads alone.
  inner.set_int("best", 81);
  inner.set_float("datacof", 1440.0f);
  inner.set_string("vibr", "on");
  int events = 0;
  ObservedPreferenceStore store(inner, [&](std::string_view, const nlohmann::json&) { ++events; });

  EXPECT_TRUE(store.has_key("best"));
  EXPECT_FALSE(store.has_key("last"));
  EXPECT_EQ(store.get_int("best"), 81);
  EXPECT_EQ(store.get_float("datacof"), 1440.0f);
  EXPECT_EQ(store.get_string("vibr"), "on");
  EXPECT_EQ(events, 0);
}

// How one purchase's batch is run: the writes go in where `write` is called.
struct BatchCase {
  const char* name;
  // The function opens and ends the batches itself and calls `write` once in the middle. It is a
  // plain function pointer, which the lambdas below can become because they capture nothing.
  void (*run)(PreferenceStore& store, const std::function<void()>& write);
  // True when the writes must be stored, false when the store must read as before.
  bool kept;
};

const BatchCase kBatchCases[] = {
    {"committed",
     [](PreferenceStore& store, const std::function<void()>& write) {
       PreferenceStore::Batch batch(store);
       write();
       batch.commit();
     },
     true},
    {"left without commit",
     [](PreferenceStore& store, const std::function<void()>& write) {
       // The batch's destructor ends it. Without a commit before that, the writes are undone.
       PreferenceStore::Batch batch(store);
       write();
     },
     false},
    {"left by an exception",
     [](PreferenceStore& store, const std::function<void()>& write) {
       try {
         PreferenceStore::Batch batch(store);
         write();
         // Unwinding destroys the batch before the handler is entered, so the case ends like the
         // one above, with the writes undone.
         throw std::runtime_error("the game failed between the writes");
       } catch (const std::runtime_error&) {
       }
     },
     false},
    {"nested, both committed",
     [](PreferenceStore& store, const std::function<void()>& write) {
       PreferenceStore::Batch outer(store);
       {
         PreferenceStore::Batch inner(store);
         write();
         inner.commit();
       }
       outer.commit();
     },
     true},
    {"nested, the inner one left without commit",
     [](PreferenceStore& store, const std::function<void()>& write) {
       PreferenceStore::Batch outer(store);
       {
         // An inner batch that ends without a commit spoils the whole: the outer commit that
         // follows stores nothing, not even though it was called.
         PreferenceStore::Batch inner(store);
         write();
       }
       outer.commit();
     },
     false},
    {"nested, the outer one left without commit",
     [](PreferenceStore& store, const std::function<void()>& write) {
       PreferenceStore::Batch outer(store);
       // The inner batch is destroyed first, being declared last. Its commit is only provisional,
       // and the outer one, left without a commit, takes the writes back.
       PreferenceStore::Batch inner(store);
       write();
       inner.commit();
     },
     false},
};

TEST_P(PreferenceStoreRules, ABatchStoresAllOfItsWritesOrNone) {
  for (const BatchCase& c : kBatchCases) {
    SCOPED_TRACE(c.name);
    // A file of its own keeps the values of one case out of the next, as the folder is shared by
    // the whole loop. For the stores that wrap `inner_`, the fresh inner store below does the
    // same.
    const std::string file = std::string(c.name) + ".sqlite3";
    inner_ = MemoryPreferenceStore();
    std::unique_ptr<PreferenceStore> store = open(file);
    // Written outside a batch, so these three values are stored at once and are what an abandoned
    // batch has to go back to.
    store->set_int("coin", 750);
    store->set_int("bomblvl", 1);
    store->set_string("sound", "on");

    // The ASSERT leaves only this lambda when it fails, not the test, so the checks after the
    // batch still run.
    c.run(*store, [&] {
      ASSERT_TRUE(store->in_batch());
      store->set_int("coin", 650);
      store->set_int("coin", 500);  // a key written twice goes back to its value before both
      store->set_int("bomblvl", 2);
      store->set_float("sound", 0.5f);  // and one that changes type goes back to its type
      store->set_string("head_status", "1;1");
      // Reads inside the batch see what it wrote.
      EXPECT_EQ(store->get_int("coin"), 500);
      EXPECT_EQ(store->get_int("bomblvl"), 2);
      EXPECT_EQ(store->get_float("sound"), 0.5f);
      EXPECT_EQ(store->get_string("head_status"), "1;1");
    });
    EXPECT_FALSE(store->in_batch());
    // The store is itself again: a single write afterwards is stored on its own.
    store->set_int("best", 12);

    if (GetParam() == Backend::kSqliteReopened) {
      store.reset();
      store = open(file);
    }
    // For an undone batch the result must be 750, not 650: going back one step from the second
    // write would restore the first write of the same batch.
    EXPECT_EQ(store->get_int("coin"), c.kept ? 500 : 750);
    EXPECT_EQ(store->get_int("bomblvl"), c.kept ? 2 : 1);
    // When the batch is undone, "sound" is a text again, so the float read gives 0. When it is
    // kept, the key is a float, and the text read gives the empty default.
    EXPECT_EQ(store->get_float("sound"), c.kept ? 0.5f : 0.0f);
    EXPECT_EQ(store->get_string("sound"), c.kept ? "" : "on");
    EXPECT_EQ(store->has_key("head_status"), c.kept);
    EXPECT_EQ(store->get_int("best"), 12);
  }
  // Each also holds for an empty list, which lets the stores that log nothing pass the same check.
  EXPECT_THAT(log_.lines(), ::testing::Each(::testing::HasSubstr("where the game reads")));
}

TEST_P(PreferenceStoreRules, WhatWaitsForTheWritesRunsAtTheOutermostCommitInItsOrder) {
  std::unique_ptr<PreferenceStore> store = open();
  std::vector<std::string> ran;
  store->when_written([&] { ran.push_back("outside a batch"); });
  EXPECT_EQ(ran, std::vector<std::string>{"outside a batch"}) << "at once";
  ran.clear();
  {
    PreferenceStore::Batch outer(*store);
    store->set_int("coin", 650);
    // The callback reads the coin when it runs, not when it is registered, so "paid 650" shows
    // that the write was visible by then.
    store->when_written([&] { ran.push_back("paid " + std::to_string(store->get_int("coin"))); });
    {
      PreferenceStore::Batch inner(*store);
      store->when_written([&] { ran.push_back("inner"); });
      inner.commit();
    }
    EXPECT_TRUE(ran.empty()) << "the inner commit waits for the outer one";
    store->when_written([&] {
      ran.push_back("bought");
      // Once the batch is over, a write made here is a single write of its own.
      EXPECT_FALSE(store->in_batch());
      store->set_int("best", 3);
      // Registered while the commit is still running its callbacks, though no batch is open any
      // more. It must be neither lost nor kept for a later batch, and it comes after "bought".
      store->when_written([&] { ran.push_back("after"); });
    });
    outer.commit();
  }
  // The order is that of registration across both batches; "inner" is not moved ahead although its
  // batch committed first.
  EXPECT_EQ(ran, (std::vector<std::string>{"paid 650", "inner", "bought", "after"}));
  EXPECT_EQ(store->get_int("best"), 3);

  ran.clear();
  {
    PreferenceStore::Batch abandoned(*store);
    store->set_int("coin", 1);
    store->when_written([&] { ran.push_back("never"); });
  }
  {
    PreferenceStore::Batch next(*store);
    // An empty batch that commits would bring out the abandoned callback if the store had kept it
    // in its queue.
    next.commit();
  }
  EXPECT_TRUE(ran.empty()) << "a batch that writes nothing runs nothing, then or later";
}

TEST(ObservedPreferenceStore, ReportsABatchsWritesOnlyOnceItCommittedInTheirOrder) {
  MemoryPreferenceStore inner;
  inner.set_int("coin", 750);
  std::vector<Event> events;
  // The braces around the two numbers make a JSON array, so `inner_value` is a pair here: coin
  // first, bomblvl second.
  ObservedPreferenceStore store(inner, [&](std::string_view key, const nlohmann::json& value) {
    // What the inner store holds for both keys when the first report goes out.
    events.push_back({std::string(key), value, {inner.get_int("coin"), inner.get_int("bomblvl")}});
  });
  {
    PreferenceStore::Batch batch(store);
    store.set_int("coin", 650);
    // Registered between the two writes, so its place among the events shows that reports and
    // callbacks share one order.
    store.when_written([&] { events.push_back({"wallet", nullptr, nullptr}); });
    store.set_int("bomblvl", 2);
    EXPECT_TRUE(inner.in_batch()) << "the batch is the inner store's";
    EXPECT_TRUE(events.empty()) << "nothing is reported before the commit";
    batch.commit();
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, "coin");
  EXPECT_EQ(events[0].value, 650);
  // The 2 is what matters: the report for the coin, the first write, already sees the second one.
  // An observer does not meet a purchase that is half written.
  EXPECT_EQ(events[0].inner_value, nlohmann::json::array({650, 2})) << "both already written";
  EXPECT_EQ(events[1].key, "wallet");
  EXPECT_EQ(events[2].key, "bomblvl");
  EXPECT_FALSE(inner.in_batch());

  events.clear();
  {
    PreferenceStore::Batch abandoned(store);
    store.set_int("coin", 0);
    store.set_int("bomblvl", 3);
  }
  EXPECT_TRUE(events.empty()) << "a batch that writes nothing reports nothing";
  // The abandoned batch wrote 0 and 3 through the observing store, and the inner store is back at
  // 650 and 2, the values of the committed batch.
  EXPECT_EQ(inner.get_int("coin"), 650);
  EXPECT_EQ(inner.get_int("bomblvl"), 2);
}

}  // namespace
}  // namespace po
