/*
 * Drives a World through its public calls and checks what comes out: hook order, ticks, copies,
 * lookups, destruction, trigger reports, services, version counters, the store and random numbers.
 * Small components defined here act as probes. They write to a journal, count calls or run a
 * callback, and a test calls world.frame() and compares what they recorded with a list of expected
 * entries. A journal is owned by the test and only pointed to by components, so it is declared
 * before the World and outlives it. Where state from setup would blur a result, a test runs extra
 * frames and clears the journal first.
 */
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Writes every hook it receives to a shared journal, so tests can check the frame's order.
struct Recorder : Component {
  static constexpr std::string_view kTypeName = "Recorder";
  std::string label;
  int count = 0;
  // The three members below cover the shapes of reference a copy has to deal with: a handle to an
  // object, a handle to a component of a given class, and a vector of handles.
  Ref<Object> other;
  Ref<Recorder> peer;
  std::vector<Ref<Object>> list;
  // Not owned. A recorder without a journal stays silent, which lets tests use it for its fields
  // alone.
  std::vector<std::string>* journal = nullptr;

  template <class V>
  void fields(V& v) {
    // The strings are the field names handed to the visitor. The journal pointer is not listed, so
    // a visitor never sees it.
    v("label", label);
    v("count", count);
    v("other", other);
    v("peer", peer);
    v("list", list);
  }

  // The null check matters because tests set the journal only after addComponent() has returned. A
  // create hook that runs inside that call therefore leaves no entry instead of writing through
  // null.
  void note(const std::string& what) {
    if (journal != nullptr) journal->push_back(label + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void onPhysics() override { note("physics"); }
  void onFrame() override { note("frame"); }
  void onQuit() override { note("quit"); }
  void onDestroy() override { note("destroy"); }
};

struct Quiet : Component {
  static constexpr std::string_view kTypeName = "Quiet";
  template <class V>
  void fields(V&) {}
};

struct Probe : Component {
  static constexpr std::string_view kTypeName = "Probe";
  template <class V>
  void fields(V&) {}
  // Each hook stores the value it reads, because the same deltaTime() call is expected to answer
  // differently in a physics step and in a frame tick.
  float inPhysics = 0, inFrame = 0;
  void onPhysics() override { inPhysics = world().deltaTime(); }
  void onFrame() override { inFrame = world().deltaTime(); }
};

struct Killer : Component {
  static constexpr std::string_view kTypeName = "Killer";
  template <class V>
  void fields(V&) {}
  // A handle and not a pointer, so that it can still be asked after the target is gone.
  Ref<Object> target;
  bool seenDuringFrame = false;
  void onPhysics() override {
    // Runs in every physics step. Once the target is gone the handle tests false, and the check
    // keeps later steps from dereferencing it.
    if (target) world().destroy(*target);
  }
  // The frame tick comes after the physics steps, so this records whether the handle still
  // resolves between the request to destroy and the end of the frame.
  void onFrame() override { seenDuringFrame = static_cast<bool>(target); }
};

// For the lookups: a hundred classes, more than the lookup's memory of classes has entries,
// so that some share one; a class whose Component part does not start the object; a
// derived class.
template <int N>
struct Numbered : Component {
  // Every instantiation carries this same name, so the name cannot tell Numbered<0> from
  // Numbered<1>, yet the lookup test expects each to be found separately.
  static constexpr std::string_view kTypeName = "Numbered";
  template <class V>
  void fields(V&) {}
};

struct Marker {
  // The virtual destructor gives Marker a vtable pointer of its own. On the common C++ ABIs this
  // is what keeps Marker at the front of MarkedQuiet; a Marker without virtual functions would let
  // Component take offset zero.
  virtual ~Marker() = default;
  int mark = 7;
};

// Marker is named before Component so that the Component part lies at an offset inside the object.
// Converting between the two then has to adjust the pointer, and a plain reinterpretation would
// give a wrong address.
struct MarkedQuiet : Marker, Component {
  static constexpr std::string_view kTypeName = "MarkedQuiet";
  template <class V>
  void fields(V&) {}
};

// Inherits fields() from Quiet and only hides the type name. It exists so that a search for Quiet
// has a derived class to find.
struct LouderQuiet : Quiet {
  static constexpr std::string_view kTypeName = "LouderQuiet";
};

template <int... N>
std::vector<Component*> addNumbered(Object& o, std::integer_sequence<int, N...>) {
  // A braced list evaluates its elements from left to right, so the components are added in the
  // order of N and element N of the result is the Numbered<N>. numberedFound() relies on that when
  // it indexes the vector.
  return {&o.addComponent<Numbered<N>>()...};
}

template <int... N>
int numberedFound(const Object& o, const std::vector<Component*>& added,
                  std::integer_sequence<int, N...>) {
  // Adds one for each class whose lookup returns exactly the component that was added for it, so a
  // hundred hits give 100. The fold has no starting value, so an empty sequence would not compile.
  return ((o.getComponent<Numbered<N>>() == added[N] ? 1 : 0) + ...);
}

TEST(ComponentType, KnowsWhichHooksAClassOverrides) {
  // Recorder overrides six hooks, but the mask holds just three: create, start and destroy have no
  // bit in it.
  EXPECT_EQ(componentType<Recorder>().hooks, kHookPhysics | kHookFrame | kHookQuit);
  EXPECT_EQ(componentType<Quiet>().hooks, 0u);
}

TEST(Lifecycle, CreateThenStartBeforeTheFirstTickInCreationOrder) {
  std::vector<std::string> journal;
  World world;
  for (const char* name : {"a", "b"}) {
    // Built by hand and attached, not made by addComponent(), so that label and journal are in
    // place before the create hook runs and its entry is caught.
    auto r = std::make_unique<Recorder>();
    r->label = name;
    r->journal = &journal;
    world.createObject(name).attach(std::move(r), componentType<Recorder>());
  }
  // Attaching alone notes nothing. The create hooks run here, one root at a time, which is why
  // both creates come ahead of both starts in the expected list.
  for (Object* o : world.roots()) world.awaken(*o);
  world.frame(0.02f);
  const std::vector<std::string> expected{"a:create",  "b:create",  "a:start", "b:start",
                                          "a:physics", "b:physics", "a:frame", "b:frame"};
  EXPECT_EQ(journal, expected);
}

TEST(Lifecycle, InactiveObjectsGetNoTicksAndStartWhenFirstActive) {
  std::vector<std::string> journal;
  World world;
  Object& o = world.createObject("o");
  // Switched off before the component is added, so the component has never been on an active
  // object when the first frame runs.
  o.setActive(false);
  auto& r = o.addComponent<Recorder>();
  r.label = "r";
  r.journal = &journal;
  world.frame(0.02f);
  EXPECT_TRUE(journal.empty());
  o.setActive(true);
  world.frame(0.02f);
  // No create entry is expected, since the journal was connected only after addComponent(). The
  // start comes in the first active frame, ahead of that frame's ticks.
  const std::vector<std::string> expected{"r:start", "r:physics", "r:frame"};
  EXPECT_EQ(journal, expected);
  r.setEnabled(false);
  world.frame(0.02f);
  // Still the three entries from before: a disabled component adds neither a tick nor a second
  // start.
  EXPECT_EQ(journal.size(), 3u);
}

// Components that waited through a frame start whichever way they are woken, also in frames
// where newer components arrive and start (a frame that only brings new components need not
// look at the old ones again, but must not lose them).
TEST(Lifecycle, WaitingComponentsStartWhenWokenAmongNewcomers) {
  struct Wake {
    const char* name;
    std::function<void(World&, Object& hidden, Recorder& waiting)> run;
  };
  const std::vector<Wake> wakes = {
      {"its object activated", [](World&, Object& hidden, Recorder&) { hidden.setActive(true); }},
      {"enabled", [](World&, Object&, Recorder& waiting) { waiting.setEnabled(true); }},
      {"created at last", [](World& w, Object&, Recorder& waiting) { w.awaken(waiting); }},
  };
  for (const Wake& wake : wakes) {
    SCOPED_TRACE(wake.name);
    std::vector<std::string> journal;
    World world;
    Object& hidden = world.createObject("hidden");
    // Attached by hand because addComponent() would leave no way to hold back the create step,
    // which the last case needs.
    auto made = std::make_unique<Recorder>();
    Recorder& waiting = *made;
    waiting.label = "waiting";
    waiting.journal = &journal;
    hidden.attach(std::move(made), componentType<Recorder>());
    // Each way of waiting but the one that is undone below.
    if (std::string_view(wake.name) != "created at last") world.awaken(waiting);
    if (std::string_view(wake.name) == "its object activated") hidden.setActive(false);
    if (std::string_view(wake.name) == "enabled") waiting.setEnabled(false);
    world.frame(0.02f);
    // Newcomers start while it still waits.
    auto& first = world.createObject("first").addComponent<Recorder>();
    first.label = "first";
    first.journal = &journal;
    world.frame(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first:start"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "waiting:start"), 0);
    // Woken in a frame that also brings a newcomer.
    auto& second = world.createObject("second").addComponent<Recorder>();
    second.label = "second";
    second.journal = &journal;
    wake.run(world, hidden, waiting);
    // Cleared after the wake and not before, so that a create entry written by awaken() is dropped
    // and only what the frame itself does is left.
    journal.clear();
    world.frame(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "waiting:start"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "second:start"), 1);
    // In the order they were added.
    const auto at = [&](const char* line) {
      // Gives the end iterator for a missing line. The two counts above already expect both lines
      // to be present, so the comparison below is about their positions.
      return std::find(journal.begin(), journal.end(), line);
    };
    EXPECT_LT(at("waiting:start"), at("second:start"));
  }
}

TEST(Lifecycle, ANewcomerStartsAfterWaitingComponentsAheadOfItWereDestroyed) {
  std::vector<std::string> journal;
  World world;
  Object& hidden = world.createObject("hidden");
  hidden.setActive(false);
  Object& gone = world.createObject("gone");
  gone.setActive(false);
  // gone's component is registered ahead of hidden's, and both wait because their objects are
  // inactive.
  for (Object* o : {&gone, &hidden}) o->addComponent<Recorder>().journal = &journal;
  world.frame(0.02f);
  // The next frame removes the waiting component at the front, so the one behind it moves up. A
  // position remembered from before would be off by one, and the newcomer added afterwards could
  // be missed.
  world.destroy(gone);
  world.frame(0.02f);
  auto& late = world.createObject("late").addComponent<Recorder>();
  late.label = "late";
  late.journal = &journal;
  world.frame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "late:start"), 1);
}

// Notes its start and ticks, and runs what it is given when it starts.
struct Starter : Component {
  static constexpr std::string_view kTypeName = "Starter";
  template <class V>
  void fields(V&) {}
  std::string label;
  // Must be set before the first frame that can start the component, because the hooks below write
  // through it without a check.
  std::vector<std::string>* journal = nullptr;
  std::function<void()> atStart;
  void onStart() override {
    journal->push_back(label + ":start");
    // The entry is written first, so whatever the callback sets off is noted after this
    // component's own start.
    if (atStart) atStart();
  }
  void onPhysics() override { journal->push_back(label + ":physics"); }
  void onFrame() override { journal->push_back(label + ":frame"); }
};

// A start may make waiting components startable. Starts go in registration order: one
// registered later starts in the same round (before the physics ticks), one registered
// earlier in the next round (before the frame ticks), as a walk over every waiting
// component in that order would have it.
TEST(Lifecycle, ComponentsWokenByAStartStartInRegistrationOrder) {
  // The components are registered in the order b, a, c. When only b is woken, a:start and
  // a:physics come first, then b:start in the next round, then b:frame ahead of a:frame, because
  // the frame ticks follow registration order again. b has no physics entry, as it starts after
  // that frame's only step.
  struct Case {
    const char* name;
    // b and c wait (b registered before a, c after it); this is what a's start does.
    std::function<void(World&, Object& bObject, Starter& b, Starter& c)> atStart;
    // The expected entries of the one frame in which a starts.
    std::vector<std::string> journal;
  };
  const std::vector<Case> cases = {
      {"wakes a later one",
       [](World&, Object&, Starter&, Starter& c) { c.setEnabled(true); },
       {"a:start", "c:start", "a:physics", "c:physics", "a:frame", "c:frame"}},
      {"wakes an earlier one",
       [](World&, Object&, Starter& b, Starter&) { b.setEnabled(true); },
       {"a:start", "a:physics", "b:start", "b:frame", "a:frame"}},
      {"shows an earlier one",
       [](World&, Object& bObject, Starter&, Starter&) { bObject.setActive(true); },
       {"a:start", "a:physics", "b:start", "b:frame", "a:frame"}},
      {"wakes both",
       [](World&, Object&, Starter& b, Starter& c) {
         // The place in the registration order decides the round. c stands after a and starts in
         // the same round, in time for the physics step; b stands before a and has to wait for the
         // next round, so it gets only its frame tick.
         c.setEnabled(true);
         b.setEnabled(true);
       },
       {"a:start", "c:start", "a:physics", "c:physics", "b:start", "b:frame", "a:frame",
        "c:frame"}},
      {"wakes an earlier one and destroys it",
       [](World& w, Object& bObject, Starter& b, Starter&) {
         b.setEnabled(true);
         // b has been enabled but its round has not come yet. Asking for its destruction here must
         // keep it from starting at all, so the expected list holds no entry of b.
         w.destroy(bObject);
       },
       {"a:start", "a:physics", "a:frame"}},
      {"makes a newcomer",
       [](World& w, Object&, Starter& b, Starter&) {
         // d is registered last, so it starts in the round that is already running. It borrows b's
         // journal, and must have one by then because its start hook writes without a check.
         Starter& d = w.createObject("d").addComponent<Starter>();
         d.label = "d";
         d.journal = b.journal;
       },
       {"a:start", "d:start", "a:physics", "d:physics", "a:frame", "d:frame"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> journal;
    World world;
    const auto make = [&](const std::string& name) -> Starter& {
      Starter& s = world.createObject(name).addComponent<Starter>();
      s.label = name;
      s.journal = &journal;
      return s;
    };
    Starter& b = make("b");
    // b has to wait for the reason the case will undo: its object's flag when the case shows the
    // object, its own flag otherwise.
    if (std::string_view(k.name) == "shows an earlier one") {
      b.object().setActive(false);
    } else {
      b.setEnabled(false);
    }
    // Lets the World pass over b once while it is the only component, before a and c exist.
    world.frame(0.02f);
    Object& aObject = world.createObject("a");
    // a is held back through its object, so the frame below leaves it waiting next to b and c. The
    // empty journal after that frame proves that none of the three has started.
    aObject.setActive(false);
    Starter& a = aObject.addComponent<Starter>();
    a.label = "a";
    a.journal = &journal;
    Starter& c = make("c");
    c.setEnabled(false);
    world.frame(0.02f);
    EXPECT_TRUE(journal.empty());
    // Set only now because it needs c, which is registered after a. It captures by reference,
    // which holds because it runs inside this same pass of the loop.
    a.atStart = [&] { k.atStart(world, b.object(), b, c); };
    aObject.setActive(true);
    // 0.02 s is one physics step, so this frame gives a component at most one physics and one
    // frame entry.
    world.frame(0.02f);
    EXPECT_EQ(journal, k.journal);
  }
}

// Runs what it is given in its frame tick, after noting the tick.
struct Actor : Component {
  static constexpr std::string_view kTypeName = "Actor";
  template <class V>
  void fields(V&) {}
  std::string label;
  std::vector<std::string>* journal = nullptr;
  std::function<void()> action;
  void onFrame() override {
    // Noted before the action runs, so the journal shows the order of the walk whatever the action
    // switches on or off.
    journal->push_back(label);
    if (action) action();
  }
};

// Ticks skip components that could not tick at the last look until something may have made
// one able to: whatever switches a component on, before a frame or during the walk, has it
// tick where a walk over every component would reach it.
TEST(Loop, ComponentsSwitchedOnTickWhereTheWalkReachesThem) {
  struct Case {
    const char* name;
    // Puts some of a, b, c to sleep and gives them what to do in the frames after.
    std::function<void(World&, std::vector<Object*>&, std::vector<Actor*>&)> arrange;
    std::vector<std::string> next;   // the frame right after arrange
    std::vector<std::string> later;  // the one after
  };
  // Each arrangement runs a frame after putting components to sleep, so that the walk that
  // follows goes by what that frame noted.
  const std::vector<Case> cases = {
      {"nothing changes", [](World&, auto&, auto&) {}, {"a", "b", "c"}, {"a", "b", "c"}},
      {"an earlier tick shows a hidden one",
       [](World& w, auto& o, auto& c) {
         o[2]->setActive(false);
         w.frame(0.02f);
         // o is itself a reference to the test's vector, which outlives this call, so the action
         // can still use it in the frames that follow.
         c[0]->action = [&o] { o[2]->setActive(true); };
       },
       {"a", "b", "c"},
       {"a", "b", "c"}},
      {"an earlier tick enables a disabled one",
       [](World& w, auto&, auto& c) {
         c[2]->setEnabled(false);
         w.frame(0.02f);
         c[0]->action = [&c] { c[2]->setEnabled(true); };
       },
       {"a", "b", "c"},
       {"a", "b", "c"}},
      {"a later tick enables an earlier one",
       [](World& w, auto&, auto& c) {
         c[0]->setEnabled(false);
         w.frame(0.02f);
         // c ticks last, when the walk has already gone past a. a is therefore missing from the
         // next frame's list and is back in the one after.
         c[2]->action = [&c] { c[0]->setEnabled(true); };
       },
       {"b", "c"},
       {"a", "b", "c"}},
      {"a tick shows one ahead and hides the next",
       [](World& w, auto& o, auto& c) {
         o[1]->setActive(false);
         w.frame(0.02f);
         // Both changes lie ahead of the walk, and both must count at once: b, asleep until now,
         // is reached and ticks, while c, which was able to tick when the frame began, is passed
         // over.
         c[0]->action = [&o] {
           o[1]->setActive(true);
           o[2]->setActive(false);
         };
       },
       {"a", "b"},
       {"a", "b"}},
      {"a tick disables one ahead",
       [](World&, auto&, auto& c) { c[0]->action = [&c] { c[1]->setEnabled(false); }; },
       {"a", "c"},
       {"a", "c"}},
      {"the parent of a hidden one is shown again between frames",
       [](World& w, auto& o, auto&) {
         Object& parent = w.createObject("parent");
         o[1]->setParent(&parent);
         // b's own flag stays on; it is inactive only through its parent. Showing the parent later
         // must wake b although nothing is called on b itself.
         parent.setActive(false);
         w.frame(0.02f);
         w.frame(0.02f);
         parent.setActive(true);
       },
       {"a", "b", "c"},
       {"a", "b", "c"}},
      {"one asleep is destroyed and the others keep ticking",
       [](World& w, auto& o, auto&) {
         o[1]->setActive(false);
         w.frame(0.02f);
         // The frame after this takes b out of the middle, so c moves up. Hiding a and showing it
         // again then checks that what was noted about sleeping components still matches the
         // components that are left.
         w.destroy(*o[1]);
         w.frame(0.02f);
         o[0]->setActive(false);
         w.frame(0.02f);
         o[0]->setActive(true);
       },
       {"a", "c"},
       {"a", "c"}},
      {"a newcomer made by a tick starts and ticks from the next frame",
       [](World& w, auto&, auto& c) {
         c[1]->action = [&w, &c] {
           c[1]->action = nullptr;
           Actor& d = w.createObject("d").addComponent<Actor>();
           d.label = "d";
           d.journal = c[1]->journal;
         };
       },
       {"a", "b", "c"},
       {"a", "b", "c", "d"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> journal;
    World world;
    std::vector<Object*> objects;
    std::vector<Actor*> actors;
    for (const char* name : {"a", "b", "c"}) {
      // Bare pointers are kept while more objects are created, so the test counts on objects and
      // components staying at their addresses.
      objects.push_back(&world.createObject(name));
      actors.push_back(&objects.back()->addComponent<Actor>());
      actors.back()->label = name;
      actors.back()->journal = &journal;
    }
    // Gets the starts out of the way, so that each case begins with three components that have
    // already ticked.
    for (int i = 0; i < 3; ++i) world.frame(0.02f);
    k.arrange(world, objects, actors);
    // Drops the ticks of any frames that the arrangement ran itself.
    journal.clear();
    world.frame(0.02f);
    EXPECT_EQ(journal, k.next);
    journal.clear();
    world.frame(0.02f);
    EXPECT_EQ(journal, k.later);
  }
}

TEST(Loop, FixedStepsFollowTheAccumulatedTime) {
  std::vector<std::string> journal;
  World world;
  auto& r = world.createObject("o").addComponent<Recorder>();
  r.journal = &journal;
  // The recorder has no label, so its entries begin with the colon.
  auto physicsTicks = [&] { return std::count(journal.begin(), journal.end(), ":physics"); };
  for (int i = 0; i < 60; ++i) world.frame(1.0f / 60.0f);
  // Sixty frames of 1/60 s add up to 1 s, and 1 s holds 50 steps of 0.02 s. A frame shorter than a
  // step runs either none or one.
  EXPECT_EQ(physicsTicks(), 50);
  world.frame(0.05f);
  EXPECT_EQ(physicsTicks(), 52);  // 1.05 s in all hold 52 steps
  journal.clear();
  world.frame(10.0f);  // a huge frame is capped
  // Ten seconds would hold 500 steps, but only 8 run.
  EXPECT_EQ(physicsTicks(), 8);
  journal.clear();
  world.frame(0.02f);
  // If the steps left out above were still owed, this frame would run more than the one step that
  // 0.02 s holds.
  EXPECT_EQ(physicsTicks(), 1);  // and the backlog is dropped
}

TEST(Loop, DeltaTimeIsThePhysicsStepInsideFixedSteps) {
  World world(WorldConfig{.fixedStep = 0.01f});
  auto& p = world.createObject("o").addComponent<Probe>();
  world.frame(0.03f);
  // With a step of 0.01 s the frame of 0.03 s runs three steps, and each overwrites this value, so
  // it is the last step's reading that is checked. The frame tick reads the whole 0.03 s.
  EXPECT_FLOAT_EQ(p.inPhysics, 0.01f);
  EXPECT_FLOAT_EQ(p.inFrame, 0.03f);
  EXPECT_EQ(world.fixedStepCount(), 3u);
}

TEST(Copy, CopiesTheTreeAndRemapsInnerReferences) {
  World world;
  Object& outside = world.createObject("outside");
  Object& tmpl = world.createObject("tmpl");
  tmpl.setTag("Item");
  Object& inner = world.createObject("inner", &tmpl);
  // Inactive so that the copy's flag can be checked, and so that the leaf's component sits under
  // an inactive parent and must be copied all the same.
  inner.setActive(false);
  Object& leaf = world.createObject("leaf", &inner);
  auto& root = tmpl.addComponent<Recorder>();
  auto& leafRec = leaf.addComponent<Recorder>();
  root.label = "root";
  root.count = 7;
  root.other = inner;
  root.peer = Ref<Recorder>(leafRec);
  // One target outside the copied tree and one inside it. The copy must keep the first as it is
  // and swap the second for its own leaf.
  root.list = {Ref<Object>(outside), Ref<Object>(leaf)};
  leafRec.other = outside;

  Object& copy = world.instantiate(tmpl, Vec3(4, 0, 0), quatFromEuler({0, 90, 0}));
  // Stops the test if the child is missing, because the next lines dereference it.
  ASSERT_EQ(copy.childCount(), 1u);
  Object* copyInner = copy.child(0);
  Object* copyLeaf = copyInner->child(0);
  EXPECT_EQ(copy.name(), "tmpl");
  EXPECT_EQ(copy.tag(), "Item");
  EXPECT_FALSE(copyInner->activeSelf());
  EXPECT_EQ(copy.position(), Vec3(4, 0, 0));

  auto* c = copy.getComponent<Recorder>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->label, "root");
  EXPECT_EQ(c->count, 7);
  EXPECT_EQ(c->other.get(), copyInner);
  // The handle names a component, not an object, so it has to lead to the Recorder on the copied
  // leaf and not to the one on the original leaf.
  EXPECT_EQ(c->peer.get(), copyLeaf->getComponent<Recorder>());
  EXPECT_EQ(c->list[0].get(), &outside);
  EXPECT_EQ(c->list[1].get(), copyLeaf);
  EXPECT_EQ(copyLeaf->getComponent<Recorder>()->other.get(), &outside);
  // The original is untouched.
  EXPECT_EQ(root.other.get(), &inner);

  Object& under = world.instantiate(tmpl, &outside);
  EXPECT_EQ(under.parent(), &outside);
  // This overload takes a parent and no place: the copy keeps the original's local position under
  // the new parent.
  EXPECT_EQ(under.localPosition(), tmpl.localPosition());
}

// Lookups remember per class what they found out; every answer, first or remembered, must
// be dynamic_cast's.
TEST(Lookup, FindsWhatDynamicCastFindsTheFirstTimeAndEveryTimeAfter) {
  World world;
  constexpr auto kNumbers = std::make_integer_sequence<int, 100>();
  Object& many = world.createObject("many");
  const std::vector<Component*> numbered = addNumbered(many, kNumbers);
  Object& marked = world.createObject("marked");
  MarkedQuiet& markedQuiet = marked.addComponent<MarkedQuiet>();
  // A check of the setup: if the Component part began at the object's own address, the lookups
  // below could pass without adjusting any pointer.
  ASSERT_NE(static_cast<void*>(&markedQuiet),
            static_cast<void*>(static_cast<Component*>(&markedQuiet)));
  Object& pair = world.createObject("pair");
  // The plain Quiet is added before the derived one, so a search for Quiet must return the plain
  // one first and getComponents() must return both, in that order.
  Quiet& quiet = pair.addComponent<Quiet>();
  LouderQuiet& louder = pair.addComponent<LouderQuiet>();
  Object& loud = world.createObject("loud");
  LouderQuiet& onlyLouder = loud.addComponent<LouderQuiet>();

  // The first round asks for answers not yet known, the later ones for answers that may be
  // remembered. That covers misses too, and classes that have pushed each other out in between.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(numberedFound(many, numbered, kNumbers), 100);
    EXPECT_EQ(many.getComponent<Quiet>(), nullptr);
    EXPECT_EQ(many.getComponent<Marker>(), nullptr);
    EXPECT_EQ(marked.getComponent<MarkedQuiet>(), &markedQuiet);
    // Asserted, because the next line reads through the pointer.
    ASSERT_EQ(marked.getComponent<Marker>(), static_cast<Marker*>(&markedQuiet));
    EXPECT_EQ(marked.getComponent<Marker>()->mark, 7);
    EXPECT_EQ(marked.getComponent<Quiet>(), nullptr);
    EXPECT_EQ(pair.getComponent<Quiet>(), &quiet);
    EXPECT_EQ(pair.getComponent<LouderQuiet>(), &louder);
    EXPECT_EQ(pair.getComponents<Quiet>(), (std::vector<Quiet*>{&quiet, &louder}));
    // The only component here is of the derived class, so a search that compared exact classes
    // would return null.
    EXPECT_EQ(loud.getComponent<Quiet>(), &onlyLouder);
    EXPECT_EQ(loud.getComponent<Numbered<0>>(), nullptr);
  }
}

// each<T>() is what finds and tools walk: it must see every live T (derived ones too, on
// inactive objects too), in creation order, and nothing in a template or on its way out.
TEST(Each, WalksTheLiveComponentsOfAKindInCreationOrder) {
  World world;
  Object& first = world.createObject("first");
  Quiet& a = first.addComponent<Quiet>();
  Object& prefab = world.createObject("prefab");
  prefab.addComponent<Quiet>();
  world.markTemplate(prefab);
  Object& both = world.createObject("both");
  MarkedQuiet& marked = both.addComponent<MarkedQuiet>();
  LouderQuiet& louder = both.addComponent<LouderQuiet>();
  Quiet& b = both.addComponent<Quiet>();
  Object& going = world.createObject("going");
  going.addComponent<Quiet>();
  // No frame runs after this, so the object still exists during the walks below and must be left
  // out already.
  world.destroy(going);
  Object& hidden = world.createObject("hidden", &first);
  Quiet& c = hidden.addComponent<Quiet>();
  hidden.setActive(false);

  // MarkedQuiet is missing because, despite its name, it does not derive from Quiet. The component
  // on hidden comes last although its parent was made first: the order is that of creation, not
  // that of the tree.
  EXPECT_EQ(world.each<Quiet>().all(), (std::vector<Quiet*>{&a, &louder, &b, &c}));
  EXPECT_EQ(world.each<Marker>().all(), (std::vector<Marker*>{&marked}));
  EXPECT_TRUE(world.each<Probe>().all().empty());

  // An object made during the walk is visited too, after the others.
  std::vector<Quiet*> seen;
  Quiet* made = nullptr;
  for (Quiet& q : world.each<Quiet>()) {
    seen.push_back(&q);
    // Made only once. The walk also visits what is created on the way, so creating one on every
    // visit would never let it end.
    if (made == nullptr) made = &world.createObject("made").addComponent<Quiet>();
  }
  EXPECT_EQ(seen, (std::vector<Quiet*>{&a, &louder, &b, &c, made}));
}

TEST(Destroy, TakesEffectAtTheEndOfTheFrameAndNullsHandles) {
  std::vector<std::string> journal;
  World world;
  Object& victim = world.createObject("victim");
  Object& child = world.createObject("child", &victim);
  auto& r = child.addComponent<Recorder>();
  r.label = "child";
  r.journal = &journal;

  auto& killer = world.createObject("killer").addComponent<Killer>();
  killer.target = victim;
  // Both handles point at the child, while only its parent is destroyed, so they show that the
  // whole subtree goes.
  Ref<Object> childRef = child;
  Ref<Recorder> recRef = r;

  world.frame(0.02f);
  // The handle still resolves in the frame tick, yet the child gets no frame tick after the
  // request. Ticks stop at once; the object and its handles last until the end of the frame.
  EXPECT_TRUE(killer.seenDuringFrame);  // still there until the frame ends
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  EXPECT_FALSE(killer.target);
  EXPECT_EQ(world.find("victim"), nullptr);
  EXPECT_EQ(journal.back(), "child:destroy");
  // The child ticked in its first step before the destroy, not after.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "child:frame"), 0);

  // Slots are reused, but old handles stay null.
  Object& fresh = world.createObject("fresh");
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(Ref<Object>(fresh));
}

TEST(Destroy, ChildAndParentInOneFrameGoOnce) {
  std::vector<std::string> journal;
  World world;
  Object& p = world.createObject("p");
  Object& c = world.createObject("c", &p);
  auto& r = c.addComponent<Recorder>();
  r.label = "c";
  r.journal = &journal;
  // The child is asked for first and is then covered again by its parent. Its destroy hook must
  // still run only once.
  world.destroy(c);
  world.destroy(p);
  world.frame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:destroy"), 1);
  EXPECT_TRUE(world.roots().empty());
  EXPECT_EQ(world.objectCount(), 0u);
}

// The world's lists close up behind the objects that go, wherever they stood: the survivors
// keep their creation order and their ticks, and the gone ones are destroyed once each.
TEST(Destroy, SurvivorsKeepTheirOrderAndTicksWhereverTheDyingStood) {
  struct Case {
    const char* name;
    std::vector<int> destroyed;  // of objects 0..7; object 5 has children 8 and 9
  };
  const Case cases[] = {
      {"first", {0}},
      {"last", {7}},
      {"first and last", {7, 0}},
      {"neighbours", {3, 2, 4}},
      {"a parent (and its children, made last)", {5}},
      {"a child, then its parent", {9, 5}},
      {"every other one", {1, 3, 5, 7}},
      {"all", {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;
    World world;
    std::vector<Object*> objects;
    for (int i = 0; i < 10; ++i) {
      // Objects 8 and 9 are created last but hang under object 5, so destroying 5 takes entries
      // from the middle and from the end of the creation order.
      Object* parent = i >= 8 ? objects[5] : nullptr;
      std::string name = "o";
      name += std::to_string(i);
      Object& o = world.createObject(name, parent);
      auto& r = o.addComponent<Recorder>();
      r.label = o.name();
      r.journal = &journal;
      objects.push_back(&o);
    }
    world.frame(0.02f);
    std::vector<bool> gone(objects.size(), false);
    for (int i : c.destroyed) {
      world.destroy(*objects[static_cast<std::size_t>(i)]);
      gone[static_cast<std::size_t>(i)] = true;
      // Destroying object 5 takes its children along, although they are not listed in the case.
      if (i == 5) gone[8] = gone[9] = true;
    }
    // Cleared before the two frames. The first one carries out the destruction, so each gone
    // object must show one destroy and no frame tick, and each survivor two frame ticks.
    journal.clear();
    world.frame(0.02f);
    world.frame(0.02f);

    std::vector<std::string> left;
    world.forEachObject([&](Object& o) { left.push_back(o.name()); });
    std::vector<std::string> wantLeft;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      std::string name = "o";
      name += std::to_string(i);
      if (!gone[i]) wantLeft.push_back(name);
      EXPECT_EQ(std::count(journal.begin(), journal.end(), name + ":destroy"), gone[i] ? 1 : 0)
          << name;
      EXPECT_EQ(std::count(journal.begin(), journal.end(), name + ":frame"), gone[i] ? 0 : 2)
          << name;
    }
    EXPECT_EQ(left, wantLeft);
    EXPECT_EQ(world.objectCount(), wantLeft.size());
  }
}

// Destroys another object when it goes itself.
struct TakesAlong : Component {
  static constexpr std::string_view kTypeName = "TakesAlong";
  template <class V>
  void fields(V&) {}
  // A bare pointer, so the object it names has to be alive still when this component's destroy
  // hook runs.
  Object* along = nullptr;
  void onDestroy() override {
    // This request arrives while the World is already busy destroying, at the end of a frame.
    if (along != nullptr) world().destroy(*along);
  }
};

TEST(Destroy, AnObjectDestroyedByAnotherOnesDestroyGoesInTheSameFrameWithItsHooks) {
  std::vector<std::string> journal;
  World world;
  Object& first = world.createObject("first");
  Object& second = world.createObject("second");
  Object& keeper = world.createObject("keeper");
  first.addComponent<TakesAlong>().along = &second;
  for (Object* o : {&second, &keeper}) {
    auto& r = o->addComponent<Recorder>();
    r.label = o->name();
    r.journal = &journal;
  }
  world.destroy(first);
  world.frame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "second:destroy"), 1);
  // Only keeper is left after a single frame, so second did not wait for the next one.
  EXPECT_EQ(world.objectCount(), 1u);
  ASSERT_EQ(world.roots().size(), 1u);
  EXPECT_EQ(world.roots()[0], &keeper);
  // The one left still ticks.
  journal.clear();
  world.frame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "keeper:frame"), 1);
}

// Listens to the three trigger reports; Quiet listens to none.
struct Toucher : Component {
  static constexpr std::string_view kTypeName = "Toucher";
  template <class V>
  void fields(V&) {}
  // Not passed to fields(), so a copied Toucher begins with an empty list.
  std::vector<std::string> heard;
  void onTriggerEnter(Object& other) override { heard.push_back("enter " + other.name()); }
  void onTriggerStay(Object& other) override { heard.push_back("stay " + other.name()); }
  void onTriggerExit(Object& other) override { heard.push_back("exit " + other.name()); }
};

// Takes only enters; StayOnly only stays. An object with both hears both kinds, each
// component only its own.
struct EnterOnly : Component {
  static constexpr std::string_view kTypeName = "EnterOnly";
  template <class V>
  void fields(V&) {}
  int enters = 0;
  void onTriggerEnter(Object&) override { ++enters; }
};
struct StayOnly : Component {
  static constexpr std::string_view kTypeName = "StayOnly";
  template <class V>
  void fields(V&) {}
  int stays = 0;
  void onTriggerStay(Object&) override { ++stays; }
};

TEST(TriggerReports, EachKindReachesTheComponentsThatTakeIt) {
  // The braces turn the hook constant into unsigned, so that both sides of the comparison have the
  // same type.
  EXPECT_EQ(componentType<EnterOnly>().hooks, unsigned{kHookTriggerEnter});
  EXPECT_EQ(componentType<StayOnly>().hooks, unsigned{kHookTriggerStay});
  EXPECT_EQ(componentType<Toucher>().hooks, unsigned{kHookTrigger});
  World world;
  Object& other = world.createObject("other");
  Object& a = world.createObject("a");
  auto& enters = a.addComponent<EnterOnly>();
  // An object's mask joins those of its components: just the enter bit here, and the full trigger
  // mask once the other two have been added.
  EXPECT_EQ(a.triggerHooks(), unsigned{kHookTriggerEnter});
  auto& stays = a.addComponent<StayOnly>();
  auto& all = a.addComponent<Toucher>();
  EXPECT_EQ(a.triggerHooks(), unsigned{kHookTrigger});
  world.frame(0.02f);
  world.reportTrigger(a, other, World::Contact::Enter);
  world.reportTrigger(a, other, World::Contact::Stay);
  world.reportTrigger(a, other, World::Contact::Stay);
  world.reportTrigger(a, other, World::Contact::Exit);
  EXPECT_EQ(enters.enters, 1);
  EXPECT_EQ(stays.stays, 2);
  // One enter, two stays and one exit make four for the component that takes every kind, while the
  // other two count only their own.
  EXPECT_EQ(all.heard.size(), 4u);
}

TEST(TriggerReports, ReachObjectsOnceAListeningComponentIsAttachedAndInTheirCopies) {
  World world;
  Object& touched = world.createObject("touched");
  Object& other = world.createObject("other");
  touched.addComponent<Quiet>();
  EXPECT_FALSE(touched.listensToTriggers());
  world.reportTrigger(touched, other, World::Contact::Enter);

  // A listener added after the object has already been passed over hears the next report.
  auto& toucher = touched.addComponent<Toucher>();
  world.frame(0.02f);
  EXPECT_TRUE(touched.listensToTriggers());
  world.reportTrigger(touched, other, World::Contact::Stay);
  world.reportTrigger(touched, other, World::Contact::Exit);
  EXPECT_EQ(toucher.heard, (std::vector<std::string>{"stay other", "exit other"}));

  // A null parent makes the copy a root.
  Object& copy = world.instantiate(touched, nullptr);
  world.frame(0.02f);
  EXPECT_TRUE(copy.listensToTriggers());
  auto* copied = copy.getComponent<Toucher>();
  ASSERT_NE(copied, nullptr);
  world.reportTrigger(copy, other, World::Contact::Enter);
  // The original has heard two reports by now, but the copy holds only its own.
  EXPECT_EQ(copied->heard, std::vector<std::string>{"enter other"});

  // Listening objects still hear nothing while inactive or disabled.
  toucher.setEnabled(false);
  world.reportTrigger(touched, other, World::Contact::Enter);
  // The other way to be silent: above, the component is disabled; here, its whole object is
  // inactive. Both lists must keep the lengths they had.
  copy.setActive(false);
  world.reportTrigger(copy, other, World::Contact::Stay);
  EXPECT_EQ(toucher.heard.size(), 2u);
  EXPECT_EQ(copied->heard.size(), 1u);
}

struct CountingService : WorldService {
  explicit CountingService(World&) { ++made; }
  int order() const override { return 50; }
  // Shared by every World in the process, so the test sets it to zero before it counts.
  static inline int made = 0;
};

struct OtherService : WorldService {
  explicit OtherService(World&) {}
  int order() const override { return 60; }
};

TEST(Services, EachWorldMakesItsOwnOnceAndFindsItEveryTime) {
  CountingService::made = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Worlds one after another, as tests make them: none may find a service of an earlier one.
    World world;
    // findService() only looks. It returns null until service() has made the service, and asking
    // does not make one.
    EXPECT_EQ(world.findService<CountingService>(), nullptr);
    CountingService& made = world.service<CountingService>();
    EXPECT_EQ(&world.service<CountingService>(), &made);
    EXPECT_EQ(world.findService<CountingService>(), &made);
    EXPECT_EQ(world.findService<OtherService>(), nullptr);
    OtherService& other = world.service<OtherService>();
    EXPECT_NE(static_cast<void*>(&other), static_cast<void*>(&made));
    EXPECT_EQ(world.findService<OtherService>(), &other);
    EXPECT_EQ(world.findService<CountingService>(), &made);

    World beside;
    // A second World alive at the same time, so that an answer remembered for the first one must
    // not be given for this one.
    EXPECT_EQ(beside.findService<CountingService>(), nullptr);
    EXPECT_NE(&beside.service<CountingService>(), &made);
  }
  // Three rounds with two worlds each make six. The repeated calls to service() within a world add
  // none.
  EXPECT_EQ(CountingService::made, 6);
}

// A service that makes another the first time its step runs, as a component's post may make
// the world's events channel in the middle of a step.
template <int Order, class Made>
struct MakingService : WorldService {
  explicit MakingService(World& w) : world(w) {}
  int order() const override { return Order; }
  void fixedStep(float) override {
    ++fixedSteps;
    // Called in every step, but only the first call makes the service; later ones find it.
    world.service<Made>();
  }
  void frameStep(float) override { ++frameSteps; }
  World& world;
  int fixedSteps = 0;
  int frameSteps = 0;
};

struct EarlyService : WorldService {
  explicit EarlyService(World&) {}
  int order() const override { return 10; }
  void fixedStep(float) override { ++fixedSteps; }
  int fixedSteps = 0;
};

struct LateService : WorldService {
  explicit LateService(World&) {}
  int order() const override { return 90; }
  void fixedStep(float) override { ++fixedSteps; }
  int fixedSteps = 0;
};

TEST(Services, OneMadeDuringAStepNeitherRepeatsNorSkipsTheOthers) {
  {
    // Made before the running one: the running one is not called a second time.
    World world;
    // The running service has order 50 and the one it makes has order 10, so the newcomer is
    // placed ahead of it while the step is under way.
    auto& maker = world.service<MakingService<50, EarlyService>>();
    // A frame exactly as long as one fixed step, so each frame here adds one to a service's count
    // of fixed steps.
    world.frame(world.fixedDeltaTime());
    EXPECT_EQ(maker.fixedSteps, 1);
    EXPECT_EQ(maker.frameSteps, 1);
    // Its place in this step had already gone by when it was made, so it gets its first step in
    // the next frame.
    EXPECT_EQ(world.service<EarlyService>().fixedSteps, 0);
    world.frame(world.fixedDeltaTime());
    EXPECT_EQ(maker.fixedSteps, 2);
    EXPECT_EQ(world.service<EarlyService>().fixedSteps, 1);
  }
  {
    // Made after it: it joins the step that made it.
    World world;
    auto& maker = world.service<MakingService<50, LateService>>();
    world.frame(world.fixedDeltaTime());
    EXPECT_EQ(maker.fixedSteps, 1);
    // Order 90 comes after 50, so the step under way still reaches the new service and its count
    // is already one.
    EXPECT_EQ(world.service<LateService>().fixedSteps, 1);
  }
}

TEST(Tree, HierarchyVersionMovesWithEveryChangeOfTheTreeAndNothingElse) {
  struct Case {
    const char* name;
    bool changesTree;
    std::function<void(World&, Object& a, Object& b, Object& c)> run;
  };
  // The tree is a with the children b and c. Index 5 lies beyond the two children and still counts
  // as a move, because b was first. Putting a under b would close a loop, so it is expected to
  // leave the version alone, as is setting a parent that is already set.
  const std::vector<Case> cases = {
      {"create a root", true, [](World& w, Object&, Object&, Object&) { w.createObject("n"); }},
      {"create a child", true,
       [](World& w, Object& a, Object&, Object&) { w.createObject("n", &a); }},
      {"copy", true, [](World& w, Object& a, Object&, Object&) { w.instantiate(a, nullptr); }},
      {"re-parent keeping the world", true,
       [](World&, Object&, Object& b, Object& c) { c.setParent(&b, true); }},
      {"re-parent keeping the local", true,
       [](World&, Object&, Object& b, Object& c) { c.setParent(&b, false); }},
      {"make a root", true, [](World&, Object&, Object&, Object& c) { c.setParent(nullptr); }},
      {"sibling order", true, [](World&, Object&, Object& b, Object&) { b.setSiblingIndex(5); }},
      {"mark a template", true, [](World& w, Object&, Object&, Object& c) { w.markTemplate(c); }},
      {"destroy, at the frame's end", true,
       [](World& w, Object&, Object&, Object& c) {
         w.destroy(c);
         // The request alone does not move the version, as the last case shows; the tree changes
         // when the frame ends.
         w.frame(0.02f);
       }},
      {"same parent again", false, [](World&, Object& a, Object& b, Object&) { b.setParent(&a); }},
      {"parent under a descendant", false,
       [](World&, Object& a, Object& b, Object&) { a.setParent(&b); }},
      {"move, turn and scale", false,
       [](World&, Object&, Object& b, Object&) {
         b.setPosition({1, 2, 3});
         b.setLocalEulerAngles({0, 90, 0});
         b.setLocalScale({2, 2, 2});
       }},
      {"activation, tag, name", false,
       [](World&, Object& a, Object& b, Object&) {
         a.setActive(false);
         b.setTag("t");
         b.setName("renamed");
       }},
      {"components and a frame", false,
       [](World& w, Object& a, Object&, Object&) {
         a.addComponent<Quiet>();
         w.frame(0.02f);
       }},
      {"destroy asked, frame not over", false,
       [](World& w, Object&, Object&, Object& c) { w.destroy(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Object& a = world.createObject("a");
    Object& b = world.createObject("b", &a);
    Object& leaf = world.createObject("c", &a);
    // Settles the setup before the version is read, so that only the case's own calls can move it.
    world.frame(0.02f);
    const std::uint64_t before = world.hierarchyVersion();
    c.run(world, a, b, leaf);
    // Only whether the number differs is checked, not by how much, so one change may move it more
    // than once.
    EXPECT_EQ(world.hierarchyVersion() != before, c.changesTree);
  }
}

TEST(Tree, ActivationVersionMovesWhenAnActiveFlagIsSetToANewValue) {
  struct Case {
    const char* name;
    bool changes;
    std::function<void(World&, Object& a, Object& b)> run;
  };
  const std::vector<Case> cases = {
      {"switch a root off", true, [](World&, Object& a, Object&) { a.setActive(false); }},
      {"switch a child off and on", true,
       [](World&, Object&, Object& b) {
         b.setActive(false);
         // The flag ends as it began, yet the version must differ: it follows the changes made,
         // not the resulting state.
         b.setActive(true);
       }},
      {"set the flag it has", false, [](World&, Object& a, Object&) { a.setActive(true); }},
      {"move, re-parent, tag, components, a frame", false,
       [](World& w, Object& a, Object& b) {
         b.setPosition({1, 2, 3});
         b.setParent(nullptr);
         a.setTag("t");
         // Disabling a component is not an object's active flag, so this must not move the
         // version.
         a.addComponent<Quiet>().setEnabled(false);
         w.frame(0.02f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Object& a = world.createObject("a");
    Object& b = world.createObject("b", &a);
    world.frame(0.02f);
    const std::uint64_t before = world.activationVersion();
    c.run(world, a, b);
    EXPECT_EQ(world.activationVersion() != before, c.changes);
  }
}

TEST(Quit, CallsQuitHooksAndCommits) {
  std::vector<std::string> journal;
  World world;
  auto& r = world.createObject("o").addComponent<Recorder>();
  r.label = "r";
  r.journal = &journal;
  // Starts the component before quitting.
  world.frame(0.02f);
  world.store().setInt("k", 3);
  world.quit();
  EXPECT_EQ(journal.back(), "r:quit");
  EXPECT_EQ(world.store().getInt("k"), 3);
}

TEST(RandomNumbers, AreSeededAndInRange) {
  // The same seed must give the same sequence, which the loop checks by drawing from both
  // generators in step.
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int x = a.range(3, 9);
    EXPECT_EQ(x, b.range(3, 9));
    EXPECT_GE(x, 3);
    // The upper bound is left out for integers, so 3 to 9 gives 3 up to 8. The float range below
    // may reach its upper bound.
    EXPECT_LT(x, 9);
    const float f = a.range(-1.0f, 1.0f);
    // The result is not needed, but the draw is: without it b would fall one draw behind a, and
    // the next pass would compare different places in the sequence.
    b.range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  // An empty integer range returns its lower bound.
  EXPECT_EQ(a.range(0, 0), 0);
}

}  // namespace
}  // namespace engine
