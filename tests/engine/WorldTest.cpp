#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/EventLog.h"
#include "engine/SingleInstance.h"
#include "engine/World.h"

namespace {

using engine::EventLog;
using engine::Object;
using engine::Sequence;
using engine::Vec2;
using engine::World;

// Records every hook it sees, prefixed with its label, into a shared journal.
class Spy : public engine::Behaviour {
 public:
  Spy(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  void on_created() override { note("created"); }
  void on_started() override { note("started"); }
  void on_became_active() override { note("active"); }
  void on_frame() override { note("frame"); }
  void on_after_frame() override { note("after"); }

 private:
  void note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
  std::vector<std::string>& journal_;
  std::string label_;
};

TEST(World, HooksRunInTheirOrderAndNewObjectsWaitForTheNextFrame) {
  World world;
  std::vector<std::string> journal;
  Object& a = world.create_object("a");
  a.add<Spy>(journal, "a");
  EXPECT_EQ(journal, std::vector<std::string>{"a:created"});

  world.step();
  world.create_object("b").add<Spy>(journal, "b");
  world.step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a:created", "a:started", "a:frame", "a:after", "b:created",
                                      "b:started", "a:frame", "b:frame", "a:after", "b:after"}));
}

// Makes objects from its hooks: from its started hook a Spy "s", and a second Spy "early2" on
// the object given; from its first per-frame hook a Spy "f".
class Maker : public engine::Behaviour {
 public:
  Maker(std::vector<std::string>& journal, Object& early) : journal_(journal), early_(early) {}
  void on_started() override {
    journal_.push_back("maker:started");
    early_.add<Spy>(journal_, "early2");
    world().create_object("s").add<Spy>(journal_, "s");
  }
  void on_frame() override {
    journal_.push_back("maker:frame");
    if (world().frame() == 0)
      world().create_object("f").add<Spy>(journal_, "f");
  }

 private:
  std::vector<std::string>& journal_;
  Object& early_;
};

// On frame 1 its input phase makes a Spy "i"; every physics phase is noted.
class InputMaker : public engine::System {
 public:
  explicit InputMaker(std::vector<std::string>& journal) : journal_(journal) {}
  void input_phase(World& world) override {
    if (world.frame() == 1)
      world.create_object("i").add<Spy>(journal_, "i");
  }
  void physics_phase(World&) override { journal_.push_back("physics"); }

 private:
  std::vector<std::string>& journal_;
};

TEST(World, ObjectsMadeDuringAFrameStartOnceEachAtTheirPointInCreationOrder) {
  World world;
  std::vector<std::string> journal;
  InputMaker input(journal);
  world.add_system(input);
  Object& early = world.create_object("early");
  early.add<Spy>(journal, "early");
  world.create_object("maker").add<Maker>(journal, early);
  journal.clear();

  world.step();
  // "s", made by a started hook, starts in the same pass; "early2", added to an object the pass
  // had already passed, in the pass after the input phase; per-frame hooks go by object, then by
  // when the behaviour was added.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"early:started", "maker:started", "early2:created",
                                      "s:created", "s:started", "early2:started", "physics",
                                      "early:frame", "early2:frame", "maker:frame", "f:created",
                                      "s:frame", "early:after", "early2:after", "s:after"}));
  journal.clear();

  world.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"f:started", "i:created", "i:started", "physics",
                                               "early:frame", "early2:frame", "maker:frame",
                                               "s:frame", "f:frame", "i:frame", "early:after",
                                               "early2:after", "s:after", "f:after", "i:after"}));
  journal.clear();

  world.step();
  world.step();
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const std::string& line) { return line.ends_with(":started"); }),
            0);
  world.remove_system(input);
}

TEST(World, AnObjectThatLeavesAndRejoinsTheActiveTreeStartsOnceAndHearsTheHooksInOrder) {
  World world;
  std::vector<std::string> journal;
  Object& parent = world.create_object("parent");
  Object& child = world.create_object("child", &parent);
  parent.set_active(false);
  child.add<Spy>(journal, "child");
  world.create_object("later").add<Spy>(journal, "later");
  world.step();
  parent.set_active(true);  // the child becomes active through its parent
  world.step();
  child.set_parent(nullptr);
  parent.set_active(false);
  world.step();
  child.set_parent(&parent);  // under an inactive parent again: no hooks
  world.step();
  EXPECT_FALSE(child.active());
  parent.set_active(true);
  EXPECT_TRUE(child.active());
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "child:created", "later:created", "later:started", "later:frame",
                         "later:after", "child:started", "child:frame", "later:frame",
                         "child:after", "later:after", "child:frame", "later:frame", "child:after",
                         "later:after", "later:frame", "later:after", "child:active"}));
}

TEST(World, ATemplateIsCreatedWholeBeforeItsCreatedHooksRun) {
  World world;
  std::vector<std::string> journal;
  int children_seen = -1;
  struct CountChildren : engine::Behaviour {
    int& out;
    explicit CountChildren(int& o) : out(o) {}
    void on_created() override { out = static_cast<int>(object().children().size()); }
  };
  engine::Template recipe = [&](World& w) -> Object& {
    Object& root = w.create_object("root");
    root.add<CountChildren>(children_seen);
    w.create_object("child", &root).add<Spy>(journal, "child");
    return root;
  };
  world.instantiate(recipe);
  EXPECT_EQ(children_seen, 1);
  EXPECT_EQ(journal, std::vector<std::string>{"child:created"});
}

TEST(World, InactiveObjectsStartWhenTheyFirstBecomeActiveAndAreAnnouncedAfterThat) {
  World world;
  std::vector<std::string> journal;
  Object& o = world.create_object("o");
  o.add<Spy>(journal, "o");
  o.set_active(false);
  world.step();
  EXPECT_EQ(journal, std::vector<std::string>{"o:created"});
  o.set_active(true);
  world.step();
  o.set_active(false);
  o.set_active(true);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"o:created", "o:started", "o:frame", "o:after", "o:active"}));
}

TEST(World, ADestroyedObjectStaysInItsParentsChildListInPlaceUntilTheFrameEnds) {
  World world;
  Object& parent = world.create_object("parent");
  Object& first = world.create_object("first", &parent);
  Object& second = world.create_object("second", &parent);
  world.create_object("third", &parent);

  std::vector<std::string> seen_during_frame;
  struct Destroyer : engine::Behaviour {
    Object* victim;
    Object* parent;
    std::vector<std::string>* seen;
    void on_frame() override {
      if (!victim)
        return;
      world().destroy(*victim);
      for (auto* c : parent->children()) seen->push_back(c->name());
      victim = nullptr;
    }
  };
  auto& d = world.create_object("destroyer").add<Destroyer>();
  d.victim = &second;
  d.parent = &parent;
  d.seen = &seen_during_frame;
  const engine::ObjectId second_id = second.id();

  world.step();
  EXPECT_EQ(seen_during_frame, (std::vector<std::string>{"first", "second", "third"}));
  ASSERT_EQ(parent.children().size(), 2u);
  EXPECT_EQ(parent.children()[0], &first);
  EXPECT_EQ(parent.children()[1]->name(), "third");
  EXPECT_EQ(world.get(second_id), nullptr);
}

TEST(World, DestroyingAParentTakesItsChildrenAndADelayedDestroyWaitsItsTime) {
  World world;
  Object& parent = world.create_object("parent");
  Object& child = world.create_object("child", &parent);
  engine::ObjectHandle child_handle(child);
  world.destroy(parent, 0.5);
  for (int i = 0; i < 30; ++i) world.step();  // frames 0 to 29
  EXPECT_TRUE(child_handle);
  world.step();  // frame 30 is at 0.5 s
  EXPECT_FALSE(child_handle);
  EXPECT_EQ(world.find("parent"), nullptr);
}

// Destructions asked with delays in any order, some due together, each go in the frame in
// which their time has come, and not before.
TEST(World, DelayedDestroysAskedInAnyOrderGoEachInTheFrameItIsDue) {
  World world;
  struct Case {
    const char* name;
    double after_seconds;
    int gone_after_frame;  // the frame at 60 frames a second whose end takes it
  };
  const std::vector<Case> cases = {
      {"half a second", 0.5, 30}, {"a tenth", 0.1, 6}, {"three tenths", 0.3, 18},
      {"a tenth too", 0.1, 6},    {"at once", 0, 0},   {"a frame", 1.0 / 60, 1},
  };
  std::vector<engine::ObjectHandle> handles;
  for (const Case& c : cases) {
    Object& o = world.create_object(c.name);
    handles.emplace_back(o);
    world.destroy(o, c.after_seconds);
  }
  std::vector<int> gone(cases.size(), -1);
  for (int frame = 0; frame <= 31; ++frame) {
    world.step();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (gone[i] < 0 && !handles[i])
        gone[i] = frame;
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(gone[i], cases[i].gone_after_frame) << cases[i].name;
}

// Notes its label in a journal of the test's when it is freed.
class NotesItsFreeing : public engine::Behaviour {
 public:
  NotesItsFreeing(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  ~NotesItsFreeing() override { journal_.push_back(label_); }

 private:
  std::vector<std::string>& journal_;
  std::string label_;
};

// An object freed late is out of the world at the end of the frame that destroys it, as any
// other, and its memory goes a frame at a time from the second frame after, oldest (and deepest)
// first; whatever still waits goes before the next scene is built, and when the world ends.
TEST(World, AnObjectFreedLateGoesAtOnceAndIsFreedAFrameAtATimeAndAllBeforeASceneOrTheEnd) {
  std::vector<std::string> freed;
  std::vector<std::string> hooks;
  auto make = [&](World& world, const std::string& name, Object* parent, bool late) -> Object& {
    Object& o = world.create_object(name, parent);
    o.set_freed_late(late);
    o.add<Spy>(hooks, name);
    o.add<NotesItsFreeing>(freed, name);
    return o;
  };
  using Names = std::vector<std::string>;
  {
    World world;
    Object& a = make(world, "a", nullptr, true);
    Object& child = make(world, "a's child", &a, true);
    Object& b = make(world, "b", nullptr, true);
    Object& c = make(world, "c", nullptr, false);
    world.step();
    const std::vector<engine::ObjectId> ids = {a.id(), child.id(), b.id(), c.id()};
    for (Object* o : {&a, &b, &c}) world.destroy(*o);
    world.step();
    hooks.clear();
    EXPECT_EQ(freed, Names{"c"});
    EXPECT_TRUE(world.objects().empty());
    for (const engine::ObjectId id : ids) EXPECT_EQ(world.get(id), nullptr);
    EXPECT_EQ(world.find("a"), nullptr);

    world.step();
    EXPECT_EQ(freed, Names{"c"}) << "the frame right after frees none of them";
    world.step();
    EXPECT_EQ(freed, (Names{"c", "a's child"}));
    world.step();
    EXPECT_EQ(freed, (Names{"c", "a's child", "a"}));
    EXPECT_TRUE(hooks.empty()) << "no hook reaches an object that went: " << hooks.front();
    // What a frame takes out waits for the next ones; the frame frees one of those before.
    for (const char* name : {"d", "e"}) world.destroy(make(world, name, nullptr, true));
    world.step();
    EXPECT_EQ(freed, (Names{"c", "a's child", "a", "b"}));

    Names seen_by_the_scene;
    world.register_scene(0, [&](World&) { seen_by_the_scene = freed; });
    world.load_scene(0);
    EXPECT_EQ(seen_by_the_scene, (Names{"c", "a's child", "a", "b", "d", "e"}));

    world.destroy(make(world, "f", nullptr, true));
    world.step();
    EXPECT_EQ(freed.size(), 6u);
  }
  EXPECT_EQ(freed.back(), "f") << "the world's end frees what still waits";
}

// However many go at once, only so many wait to be freed after the next frame: a long run of
// mass destruction does not hold on to memory.
TEST(World, ObjectsFreedLateWaitInBoundedNumbers) {
  std::vector<std::string> freed;
  World world;
  std::vector<Object*> made;
  for (int i = 0; i < 500; ++i) {
    Object& o = world.create_object("o");
    o.set_freed_late(true);
    o.add<NotesItsFreeing>(freed, "o");
    made.push_back(&o);
  }
  for (Object* o : made) world.destroy(*o);
  world.step();
  EXPECT_TRUE(freed.empty());
  world.step();
  EXPECT_GE(freed.size(), 400u);
  EXPECT_LT(freed.size(), 500u);
}

TEST(World, AChildMadeOrMovedUnderADoomedParentGoesWithIt) {
  World world;
  Object& parent = world.create_object("parent");
  Object& moved = world.create_object("moved");
  world.destroy(parent);
  world.create_object("late child", &parent);
  moved.set_parent(&parent);
  world.step();
  EXPECT_EQ(world.objects().size(), 0u);
  EXPECT_EQ(world.find("late child"), nullptr);
}

// Objects are found by id through a list that closes up as objects go: every survivor of an
// uneven destruction (runs of doomed objects, a doomed last one, a doomed subtree) must still be
// found as itself, and while the doomed are freed, their ids already find nothing.
TEST(World, IdsFindTheirObjectsAfterUnevenDestructionAndNotTheDoomedWhileTheyAreFreed) {
  World world;
  // Looks up two ids as its object is freed.
  struct LooksUpOnItsWay : engine::Behaviour {
    World* lookup = nullptr;
    engine::ObjectId doomed = 0;
    engine::ObjectId survivor = 0;
    std::vector<const Object*>* found = nullptr;
    ~LooksUpOnItsWay() override {
      found->push_back(lookup->get(doomed));
      found->push_back(lookup->get(survivor));
    }
  };
  std::vector<Object*> made;
  for (int i = 0; i < 12; ++i) made.push_back(&world.create_object("o" + std::to_string(i)));
  Object& subtree = world.create_object("subtree", made[3]);
  world.create_object("leaf", &subtree);
  made.push_back(&world.create_object("last"));

  std::vector<const Object*> found_while_freed;
  auto& spy = made[1]->add<LooksUpOnItsWay>();
  spy.lookup = &world;
  spy.doomed = made[2]->id();
  spy.survivor = made[4]->id();
  spy.found = &found_while_freed;

  // Doomed: 1 and 2 (a run), 3 with its subtree, 7, and the last one made.
  const std::vector<int> doomed = {1, 2, 3, 7, 12};
  std::vector<engine::ObjectId> doomed_ids;
  for (const int i : doomed) {
    doomed_ids.push_back(made[static_cast<std::size_t>(i)]->id());
    world.destroy(*made[static_cast<std::size_t>(i)]);
  }
  doomed_ids.push_back(subtree.id());
  world.step();

  EXPECT_EQ(found_while_freed, (std::vector<const Object*>{nullptr, made[4]}));
  for (const engine::ObjectId id : doomed_ids) EXPECT_EQ(world.get(id), nullptr) << id;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (std::find(doomed.begin(), doomed.end(), static_cast<int>(i)) != doomed.end())
      continue;
    EXPECT_EQ(world.get(made[i]->id()), made[i]) << made[i]->name();
  }
  // And what is made afterwards is found too, past the end of what was there.
  Object& later = world.create_object("later");
  EXPECT_EQ(world.get(later.id()), &later);
  EXPECT_EQ(world.get(later.id() + 1), nullptr);
  EXPECT_EQ(world.get(engine::kNoObject), nullptr);
}

// A recipe whose copies the world keeps: one object with a spy, which it labels by build.
std::vector<std::string> kept_journal;
int kept_builds = 0;
Object& build_kept(World& w) {
  Object& o = w.create_object("spark");
  o.add<Spy>(kept_journal, "spark");
  ++kept_builds;
  return o;
}

struct KeptCopies : ::testing::Test {
  KeptCopies() {
    kept_journal.clear();
    kept_builds = 0;
    world.keep_copies(build_kept, [this](Object& o) {
      renewed.push_back(&o);
      // What the recipe does besides adding the behaviours: here, nothing but the name.
      o.set_name("spark");
    });
  }
  // Makes a copy and lets it go at the end of the next frame.
  Object& make_and_let_go() {
    Object& o = world.instantiate(build_kept);
    world.destroy(o);
    world.step();
    return o;
  }
  World world;
  std::vector<Object*> renewed;
};

TEST_F(KeptCopies, ComeBackAsNewObjectsAfterEveryOtherWithTheirHooksRunAgain) {
  Object& first = world.instantiate(build_kept);
  const engine::ObjectHandle old_handle(first);
  const engine::ObjectId old_id = first.id();
  // Whatever the copy was made to be while it ran...
  first.set_tag("Hot");
  first.set_layer(5);
  first.set_local_position({3, 4});
  first.set_local_rotation(30);
  first.set_local_scale({2, 2});
  Object& holder = world.create_object("holder");
  first.set_parent(&holder);
  world.step();
  world.destroy(first);
  world.step();
  EXPECT_FALSE(old_handle) << "a handle to the copy that went finds nothing";
  EXPECT_EQ(world.get(old_id), nullptr);
  ASSERT_TRUE(renewed.empty());

  // Made after another object, it comes after it, with the next id, as a new object would.
  Object& other = world.create_object("other");
  other.add<Spy>(kept_journal, "other");
  kept_journal.clear();
  Object& again = world.instantiate(build_kept);
  EXPECT_EQ(&again, &first) << "the very object that went";
  EXPECT_EQ(kept_builds, 1) << "not built anew";
  ASSERT_EQ(renewed, std::vector<Object*>{&again});
  EXPECT_EQ(again.id(), other.id() + 1);
  EXPECT_EQ(world.get(again.id()), &again);
  EXPECT_EQ(world.objects().back().get(), &again);
  EXPECT_EQ(again.name(), "spark");
  EXPECT_EQ(again.tag(), "Untagged");
  EXPECT_EQ(again.layer(), 0);
  EXPECT_EQ(again.parent(), nullptr);
  EXPECT_TRUE(holder.children().empty());
  EXPECT_TRUE(again.active());
  EXPECT_FALSE(again.pending_destroy());
  EXPECT_EQ(again.local_position(), (Vec2{0, 0}));
  EXPECT_EQ(again.local_rotation(), 0);
  EXPECT_EQ(again.local_scale(), (Vec2{1, 1}));
  EXPECT_EQ(again.world_position(), (Vec2{0, 0}));
  EXPECT_EQ(again.world_rotation(), 0);
  EXPECT_EQ(again.transform_revision(), 0u);
  ASSERT_EQ(again.behaviours().size(), 1u);
  EXPECT_FALSE(again.behaviours()[0]->started());
  world.step();
  EXPECT_EQ(kept_journal,
            (std::vector<std::string>{"spark:created", "other:started", "spark:started",
                                      "other:frame", "spark:frame", "other:after", "spark:after"}))
      << "created and started again, and in the frame's order after the older object";
}

TEST_F(KeptCopies, AreNotKeptWhenGivenChildrenOrShortOfABehaviourOrBeyondTheMost) {
  struct Extra : engine::Behaviour {};
  // Given a child.
  Object& parent = world.instantiate(build_kept);
  world.create_object("child", &parent);
  world.destroy(parent);
  world.step();
  // A behaviour removed in its last frame.
  Object& shorter = world.instantiate(build_kept);
  world.step();
  shorter.remove(*shorter.behaviours()[0]);
  world.destroy(shorter);
  world.step();
  // A behaviour added once it was made.
  Object& longer = world.instantiate(build_kept);
  longer.add<Extra>();
  world.destroy(longer);
  world.step();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(world.instantiate(build_kept).behaviours().size(), 1u);
  EXPECT_EQ(kept_builds, 6) << "none came back";
  EXPECT_TRUE(renewed.empty());

  // At most `most` (here 2) wait at a time; the others are freed.
  World small;
  int renewals = 0;
  small.keep_copies(
      build_kept, [&renewals](Object&) { ++renewals; }, 2);
  for (int i = 0; i < 3; ++i) small.destroy(small.instantiate(build_kept));
  small.step();
  for (int i = 0; i < 3; ++i) small.instantiate(build_kept);
  EXPECT_EQ(renewals, 2);
}

TEST_F(KeptCopies, MadeReadyWaitForTheFirstOnesAskedWithoutBeingSeenInTheWorld) {
  World ready_world;
  ready_world.create_object("first");
  int renewals = 0;
  ready_world.keep_copies(
      build_kept, [&renewals](Object&) { ++renewals; }, 3, 2);
  EXPECT_EQ(kept_builds, 2);
  EXPECT_EQ(ready_world.objects().size(), 1u);
  EXPECT_TRUE(kept_journal.empty()) << "no hook ran";
  ready_world.step();
  EXPECT_TRUE(kept_journal.empty());
  Object& a = ready_world.instantiate(build_kept);
  Object& b = ready_world.instantiate(build_kept);
  EXPECT_EQ(renewals, 2);
  EXPECT_EQ(kept_builds, 2);
  EXPECT_LT(ready_world.objects().front()->id(), a.id());
  EXPECT_LT(a.id(), b.id());
  ready_world.instantiate(build_kept);
  EXPECT_EQ(kept_builds, 3) << "the third is built";
}

TEST_F(KeptCopies, GoAtASceneLoadAndAreKeptOnlyWhenTheSceneAsksAgain) {
  world.register_scene(0, [](World& w) { w.create_object("scene 0"); });
  world.register_scene(1, [](World& w) {
    w.create_object("scene 1");
    w.keep_copies(build_kept, [](Object&) {});
  });
  make_and_let_go();
  world.instantiate(build_kept);  // the kept one, held by the scene's objects...
  world.load_scene(0);            // ...and it goes with them
  world.destroy(world.instantiate(build_kept));
  world.step();
  world.instantiate(build_kept);
  EXPECT_EQ(kept_builds, 3) << "scene 0 keeps nothing";
  EXPECT_EQ(renewed.size(), 1u);

  world.load_scene(1);
  make_and_let_go();
  world.instantiate(build_kept);
  EXPECT_EQ(kept_builds, 4) << "scene 1 keeps them again";
  // Kept copies still waiting when the world goes are freed with it (AddressSanitizer's leak
  // check sees to that).
  make_and_let_go();
}

TEST(World, RemovingABehaviourIsDeferredToTheEndOfTheFrame) {
  World world;
  std::vector<std::string> journal;
  Object& o = world.create_object("o");
  auto& spy = o.add<Spy>(journal, "o");
  world.step();
  journal.clear();
  o.remove(spy);
  EXPECT_EQ(o.behaviours().size(), 1u);  // still there, but silent
  EXPECT_EQ(o.get<Spy>(), nullptr);
  world.step();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(o.behaviours().empty());
}

// A behaviour whose sequence notes each step with the frame it ran on.
class Stepper : public engine::Behaviour {
 public:
  std::vector<std::int64_t> steps;
  double first_wait = 0.5;
  engine::SequenceId id = 0;

  void on_started() override { id = start_sequence(run()); }

  Sequence run() {
    steps.push_back(world().frame());
    co_await engine::wait_seconds(first_wait);
    steps.push_back(world().frame());
    co_await engine::next_frame();
    steps.push_back(world().frame());
    co_await engine::wait_seconds(10);
    steps.push_back(world().frame());
  }
};

TEST(Sequences, TheFirstStepRunsAtOnceAndWaitsCountGameTime) {
  World world;
  auto& s = world.create_object("s").add<Stepper>();
  for (int i = 0; i < 40; ++i) world.step();
  // Started on frame 0; 0.5 s later is frame 30; then the next frame.
  EXPECT_EQ(s.steps, (std::vector<std::int64_t>{0, 30, 31}));
}

// A hold (a full-screen advertisement over the game) stops the game where it is: its time,
// hooks, sequences and timed destructions wait, while frames count, new objects start and a
// system's input phase (where the UI takes presses) still runs and may let the game go on.
TEST(World, AHeldGameStandsStillWhileFramesCountAndTheInputPhaseRuns) {
  struct Inputs : engine::System {
    void input_phase(World& w) override {
      ++calls;
      if (release_on == w.frame())
        w.set_held(false);
    }
    int calls = 0;
    std::int64_t release_on = -1;
  } inputs;
  World world;
  world.add_system(inputs);
  std::vector<std::string> journal;
  world.create_object("a").add<Spy>(journal, "a");
  auto& s = world.create_object("s").add<Stepper>();
  Object& doomed = world.create_object("doomed");
  world.destroy(doomed, 0.1);
  world.step();  // frame 0: everything starts
  world.set_held(true);
  journal.clear();
  for (int i = 0; i < 60; ++i) world.step();  // frames 1 to 60
  EXPECT_EQ(world.frame(), 61);
  EXPECT_DOUBLE_EQ(world.time(), world.delta_time());
  EXPECT_EQ(s.steps, (std::vector<std::int64_t>{0}));
  EXPECT_NE(world.find("doomed"), nullptr);
  EXPECT_EQ(inputs.calls, 61);
  // Made while held: it starts, but hears no per-frame hook.
  world.create_object("b").add<Spy>(journal, "b");
  world.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"b:created", "b:started"}));
  journal.clear();

  // Let go in the input phase of frame 62: that frame already moves.
  inputs.release_on = 62;
  world.step();
  EXPECT_FALSE(world.held());
  EXPECT_EQ(journal, (std::vector<std::string>{"a:frame", "b:frame", "a:after", "b:after"}));
  EXPECT_DOUBLE_EQ(world.time(), 2 * world.delta_time());
  // The sequence's half second and the destruction's tenth now count from where they stopped.
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_EQ(world.find("doomed"), nullptr);
  EXPECT_EQ(s.steps, (std::vector<std::int64_t>{0, 91, 92}));
}

TEST(Sequences, ABehaviourWhoseSequencesAllEndedCanStartMore) {
  World world;
  auto& s = world.create_object("s").add<Stepper>();
  s.first_wait = 0;
  for (int i = 0; i < 3; ++i) world.step();
  s.stop_sequence(s.id);
  world.step();
  ASSERT_EQ(s.running_sequences(), 0u);
  s.steps.clear();
  s.id = s.start_sequence(s.run());
  for (int i = 0; i < 3; ++i) world.step();
  EXPECT_EQ(s.steps, (std::vector<std::int64_t>{4, 5, 6}));
}

TEST(Sequences, AWaitOfZeroResumesOnTheNextFrame) {
  World world;
  auto& s = world.create_object("s").add<Stepper>();
  s.first_wait = 0;
  for (int i = 0; i < 3; ++i) world.step();
  EXPECT_EQ(s.steps, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(Sequences, EndWhenStoppedRemovedDestroyedOrDeactivated) {
  enum class How { Stop, Remove, Destroy, Deactivate };
  for (How how : {How::Stop, How::Remove, How::Destroy, How::Deactivate}) {
    SCOPED_TRACE(static_cast<int>(how));
    World world;
    Object& o = world.create_object("s");
    auto& s = o.add<Stepper>();
    world.step();  // started, first step on frame 0
    switch (how) {
      case How::Stop:
        s.stop_sequence(s.id);
        break;
      case How::Remove:
        o.remove(s);
        break;
      case How::Destroy:
        world.destroy(o);
        break;
      case How::Deactivate:
        o.set_active(false);
        break;
    }
    if (how == How::Stop || how == How::Deactivate) {
      for (int i = 0; i < 40; ++i) world.step();
      if (how == How::Deactivate)
        o.set_active(true);
      for (int i = 0; i < 40; ++i) world.step();
      EXPECT_EQ(s.steps, std::vector<std::int64_t>{0});
      EXPECT_EQ(s.running_sequences(), 0u);
    } else {
      for (int i = 0; i < 40; ++i) world.step();  // must not resume a freed coroutine
      EXPECT_EQ(world.find("s") == nullptr, how == How::Destroy);
    }
  }
}

TEST(Sequences, ASequenceMayStopItselfFromInside) {
  struct SelfStop : engine::Behaviour {
    int steps = 0;
    engine::SequenceId id = 0;
    void on_started() override { id = start_sequence(run()); }
    Sequence run() {
      for (;;) {
        ++steps;
        if (steps == 3)
          stop_sequence(id);
        co_await engine::next_frame();
      }
    }
  };
  World world;
  auto& s = world.create_object("s").add<SelfStop>();
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(s.steps, 3);
}

TEST(Scenes, ALoadKeepsTheSurvivorsWithTheirFieldsAndTheSingleInstanceRuleHolds) {
  struct Carried : engine::Behaviour {
    int time = 0;
  };
  World world;
  int builds = 0;
  world.register_scene(0, [&](World& w) {
    ++builds;
    Object& keeper = w.create_object("GoogleAds");
    keeper.set_tag("Adds");
    keeper.add<engine::SingleInstance>();
    keeper.add<Carried>();
    w.create_object("title");
  });
  world.register_scene(1, [](World& w) { w.create_object("rotor"); });
  world.load_scene(0);
  world.find("GoogleAds")->get<Carried>()->time = 42;
  const engine::ObjectId keeper_id = world.find("GoogleAds")->id();

  world.load_scene(1);
  world.step();
  EXPECT_EQ(world.current_scene(), 1);
  EXPECT_EQ(world.find("title"), nullptr);
  ASSERT_NE(world.find("rotor"), nullptr);
  EXPECT_EQ(world.find("GoogleAds")->get<Carried>()->time, 42);

  // Loading from inside a frame waits for the frame's end.
  struct LoadOnFrame : engine::Behaviour {
    void on_frame() override { world().load_scene(0); }
  };
  world.find("rotor")->add<LoadOnFrame>();
  world.step();  // started this frame, not yet on_frame
  world.step();
  EXPECT_EQ(world.current_scene(), 0);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(world.find_all_with_tag("Adds").size(), 1u);
  EXPECT_EQ(world.find("GoogleAds")->id(), keeper_id);
  EXPECT_EQ(world.find("GoogleAds")->get<Carried>()->time, 42);
}

TEST(Lookups, SeeOnlyActiveLiveObjectsInCreationOrder) {
  World world;
  Object& a = world.create_object("same");
  a.set_tag("block");
  Object& b = world.create_object("same");
  b.set_tag("block");
  b.add<engine::SingleInstance>();  // a newer copy of the tag destroys itself
  EXPECT_EQ(world.find_all_with_tag("block").size(), 1u);
  world.step();
  a.set_active(false);
  EXPECT_EQ(world.find("same"), nullptr);
  EXPECT_EQ(world.find_with_tag("block"), nullptr);
}

TEST(Transform, ChildrenComposeWithTheirParent) {
  World world;
  Object& rotor = world.create_object("rotor");
  rotor.set_local_position({0, -1.6f});
  Object& head = world.create_object("head", &rotor);
  head.set_local_position({0, -1.43f});
  rotor.rotate(90);  // counter-clockwise: the point below the pivot moves right
  EXPECT_NEAR(head.world_position().x, 1.43f, 1e-5);
  EXPECT_NEAR(head.world_position().y, -1.6f, 1e-5);
  head.set_world_position({0, 0});
  EXPECT_NEAR(head.world_position().x, 0, 1e-5);
  EXPECT_NEAR(head.world_position().y, 0, 1e-5);
}

// The world values as composed from the local transforms, step by step up the tree.
Vec2 composed_position(const Object& o) {
  Vec2 p = o.local_position();
  for (const Object* a = o.parent(); a; a = a->parent()) {
    const Vec2 scaled{p.x * a->local_scale().x, p.y * a->local_scale().y};
    p = engine::rotated(scaled, a->local_rotation()) + a->local_position();
  }
  return p;
}
float composed_rotation(const Object& o) {
  return o.parent() ? composed_rotation(*o.parent()) + o.local_rotation() : o.local_rotation();
}
Vec2 composed_scale(const Object& o) {
  if (!o.parent())
    return o.local_scale();
  const Vec2 s = composed_scale(*o.parent());
  return {s.x * o.local_scale().x, s.y * o.local_scale().y};
}

// World values are remembered between changes; after any change anywhere up the tree they must
// be the very floats the composition gives (not just close: runs must replay exactly).
TEST(Transform, RememberedWorldValuesFollowEveryChangeUpTheTree) {
  World world;
  Object& root = world.create_object("root");
  Object& arm = world.create_object("arm", &root);
  Object& hand = world.create_object("hand", &arm);
  Object& elsewhere = world.create_object("elsewhere");
  root.set_local_position({0.3f, -1.6f});
  arm.set_local_position({0, -1.43f});
  arm.set_local_rotation(17);
  hand.set_local_position({0.7f, 0.2f});
  hand.set_local_scale({0.5f, 2});
  elsewhere.set_local_position({-2, 1});
  elsewhere.set_local_rotation(-33.3f);

  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"the root moves",
       [&] {
         root.set_local_position({1.1f, 2.2f});
       }},
      {"the root turns", [&] { root.rotate(3.7f); }},
      {"the root scales",
       [&] {
         root.set_local_scale({1.5f, 0.75f});
       }},
      {"the middle turns", [&] { arm.set_local_rotation(-121); }},
      {"the middle moves in the world",
       [&] {
         arm.set_world_position({0.25f, 0.5f});
       }},
      {"the hand turns in the world", [&] { hand.set_world_rotation(45); }},
      {"the middle changes parent", [&] { arm.set_parent(&elsewhere); }},
      {"the new parent turns", [&] { elsewhere.rotate(90); }},
      {"the middle changes parent keeping its place", [&] { arm.set_parent(&root, true); }},
      {"the hand becomes a root", [&] { hand.set_parent(nullptr); }},
      {"the hand goes back under the middle", [&] { hand.set_parent(&arm); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Asked before the change, so that stale values would be remembered.
    for (const Object* o : {&root, &arm, &hand}) {
      (void)o->world_position(), (void)o->world_rotation(), (void)o->world_scale();
    }
    const std::uint64_t hand_revision = hand.world_revision();
    change();
    EXPECT_NE(hand.world_revision(), hand_revision);
    for (const Object* o : {&root, &arm, &hand, &elsewhere}) {
      SCOPED_TRACE(o->name());
      EXPECT_EQ(o->world_position(), composed_position(*o));
      EXPECT_EQ(o->world_rotation(), composed_rotation(*o));
      EXPECT_EQ(o->world_scale(), composed_scale(*o));
    }
  }
}

TEST(Transform, AnUntouchedTreeKeepsItsWorldRevision) {
  World world;
  Object& root = world.create_object("root");
  Object& child = world.create_object("child", &root);
  Object& sibling = world.create_object("sibling");
  const std::uint64_t before = child.world_revision();
  (void)child.world_position();
  sibling.rotate(10);
  world.step();
  EXPECT_EQ(child.world_revision(), before);
  root.set_local_scale({2, 2});
  EXPECT_NE(child.world_revision(), before);
}

TEST(Random, TheSameSeedGivesTheSameSequenceAndRangesIncludeBothEnds) {
  engine::Random a(7), b(7);
  bool saw_low = false, saw_high = false;
  for (int i = 0; i < 1000; ++i) {
    const int v = a.range(4, 6);
    EXPECT_EQ(v, b.range(4, 6));
    ASSERT_GE(v, 4);
    ASSERT_LE(v, 6);
    saw_low |= v == 4;
    saw_high |= v == 6;
  }
  EXPECT_TRUE(saw_low && saw_high);
}

TEST(World, EventsEmittedIntoAPlaceLaterReadAsIfEmittedWhenItWasKept) {
  std::ostringstream out;
  EventLog log(out);
  World world;
  world.set_event_log(&log);
  world.emit("first");
  const std::uint64_t place = world.keep_event_place();
  const std::uint64_t empty = world.keep_event_place();
  world.emit("second");
  world.step();
  world.step();
  world.emit("later");
  // Two frames on, the place is filled: its events keep the frame it was kept in, and every
  // other event goes on as usual once the filling is over.
  world.fill_event_place(place, [&] {
    world.emit("late", {{"n", 1}});
    world.emit("late", {{"n", 2}});
  });
  EXPECT_EQ(out.str(),
            "{\"frame\":0,\"event\":\"first\"}\n"
            "{\"frame\":0,\"event\":\"late\",\"n\":1}\n"
            "{\"frame\":0,\"event\":\"late\",\"n\":2}\n")
      << "the events behind the empty place still wait";
  world.fill_event_place(empty, {});
  world.emit("last");
  EXPECT_EQ(out.str(),
            "{\"frame\":0,\"event\":\"first\"}\n"
            "{\"frame\":0,\"event\":\"late\",\"n\":1}\n"
            "{\"frame\":0,\"event\":\"late\",\"n\":2}\n"
            "{\"frame\":0,\"event\":\"second\"}\n"
            "{\"frame\":2,\"event\":\"later\"}\n"
            "{\"frame\":2,\"event\":\"last\"}\n");
}

TEST(World, WithoutAnEventLogAFilledPlaceStillRunsWhatFillsIt) {
  World world;
  const std::uint64_t place = world.keep_event_place();
  EXPECT_EQ(place, 0u);
  bool ran = false;
  world.fill_event_place(place, [&] {
    ran = true;
    world.emit("nowhere");
  });
  EXPECT_TRUE(ran);
}

}  // namespace
