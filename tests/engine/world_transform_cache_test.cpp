// The cached world transform against a plain walk up the chain of local transforms: stale
// values after changes above an object that was read, re-parenting, copies, and the world
// version physics relies on to skip volumes that did not move.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/detail/transform_chain.h"

namespace engine {
namespace {

// ---- The world transform worked out from the locals alone, nothing cached.

Vec3 walkPoint(const Object& o, Vec3 p) {
  // The loop starts at the object itself, so p is taken in its axes, and each pass lifts it into
  // the parent's axes. Scale comes first, then rotation, then position; any other order gives a
  // different point once a level is both turned and unevenly scaled.
  for (const Object* a = &o; a != nullptr; a = a->parent()) {
    p = a->localPosition() + a->localRotation() * (a->localScale() * p);
  }
  return p;
}

// An object's local position is already a point in its parent's axes, so the walk starts at the
// parent. Starting at `o` with that point would apply the object's own transform to it a second
// time.
Vec3 walkPosition(const Object& o) {
  return o.parent() == nullptr ? o.localPosition() : walkPoint(*o.parent(), o.localPosition());
}

// The product is normalized at each level below the root, so rounding does not build up along a
// deep chain. A root's rotation is handed back exactly as set, without normalizing.
Quat walkRotation(const Object& o) {
  if (o.parent() == nullptr) return o.localRotation();
  return glm::normalize(walkRotation(*o.parent()) * o.localRotation());
}

// Scales multiply component by component and ignore the rotations between levels. In the scene
// below, root (2, 1, 0.5) times mid (1, 3, 1) gives (2, 3, 0.5) even though mid is turned. The
// shear that such a chain produces shows up in walkMatrix, not here.
Vec3 walkScale(const Object& o) {
  return o.parent() == nullptr ? o.localScale() : walkScale(*o.parent()) * o.localScale();
}

// The parent's matrix stands on the left because points are column vectors: the object's own
// scale, rotation and translation act first, the root's last. No level is normalized or reduced to
// a plain scale, so shear from uneven scales is kept.
Mat4 walkMatrix(const Object& o) {
  const Mat4 m = glm::translate(Mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                 glm::scale(Mat4(1.0f), o.localScale());
  return o.parent() == nullptr ? m : walkMatrix(*o.parent()) * m;
}

// From the world into the object's axes, one level at a time from the root down.
Vec3 walkInversePoint(const Object& o, const Vec3& world) {
  // The recursion reaches the root before anything is undone, so the outermost transform comes off
  // first. Each level then reverses walkPoint's steps: subtract the position, turn back, divide by
  // the scale. The division needs every scale component to be nonzero for a finite result.
  const Vec3 inParent = o.parent() == nullptr ? world : walkInversePoint(*o.parent(), world);
  return (glm::inverse(o.localRotation()) * (inParent - o.localPosition())) / o.localScale();
}

// The tolerance is 1e-4 for wanted values up to 1 in size and grows in proportion above that: a
// wanted 100 allows a difference of about 0.01. `b` has to be the wanted value, since it sets the
// margin. A NaN on either side makes the comparison false, so it counts as a mismatch.
bool near(float a, float b) { return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(b)); }

::testing::AssertionResult nearVec(const Vec3& got, const Vec3& want) {
  for (int i = 0; i < 3; ++i) {
    if (!near(got[i], want[i])) {
      return ::testing::AssertionFailure()
             << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x << ", "
             << want.y << ", " << want.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult nearQuat(const Quat& got, const Quat& want) {
  // Components are compared one by one, so q and -q do not match although they describe the same
  // rotation. The cache therefore has to agree with the walk in sign as well.
  for (int i = 0; i < 4; ++i) {
    if (!near(got[i], want[i])) {
      return ::testing::AssertionFailure()
             << "got (" << got.w << ", " << got.x << ", " << got.y << ", " << got.z << ") want ("
             << want.w << ", " << want.x << ", " << want.y << ", " << want.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult nearMat(const Mat4& got, const Mat4& want) {
  // glm indexes the column first and the row second, and the failure message uses the same order.
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!near(got[c][r], want[c][r])) {
        return ::testing::AssertionFailure()
               << "element [" << c << "][" << r << "] got " << got[c][r] << " want " << want[c][r];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The prefix brings its own separator: "level" with 3 gives "level3", while "step " with 3 gives
// "step 3".
std::string numbered(const char* prefix, int n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// This differs from == in two ways: 0 and -0 are told apart, and a NaN equals another NaN with the
// same bits. T has to be plain data without padding, because padding bytes would be compared too.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every world query of `o` against the walk. The first query is the one that cleans `o` and
// its ancestors, so callers vary which comes first.
using Query = void (*)(const Object&);
// The last entry checks nothing itself. It makes the version the first thing asked of a stale
// object, and the checks that follow in expectMatchesWalk then show whether the values are still
// right after that.
const Query kFirstQueries[] = {
    [](const Object& o) { EXPECT_TRUE(nearVec(o.position(), walkPosition(o))); },
    [](const Object& o) { EXPECT_TRUE(nearQuat(o.rotation(), walkRotation(o))); },
    [](const Object& o) { EXPECT_TRUE(nearVec(o.lossyScale(), walkScale(o))); },
    [](const Object& o) { EXPECT_TRUE(nearMat(o.localToWorld(), walkMatrix(o))); },
    [](const Object& o) { EXPECT_TRUE(nearMat(o.worldToLocal(), glm::inverse(walkMatrix(o)))); },
    [](const Object& o) { EXPECT_TRUE(nearVec(o.up(), walkRotation(o) * Vec3(0, 1, 0))); },
    [](const Object& o) { EXPECT_TRUE(nearVec(o.eulerAngles(), eulerFromQuat(walkRotation(o)))); },
    [](const Object& o) { (void)o.worldVersion(); },
};

// After the chosen first query, the main world values are all checked again, so an object cleaned
// through one query is also tested through the others. The trace adds the case name and the
// object's path to any failure.
void expectMatchesWalk(const Object& o, const std::string& where, std::size_t first = 0) {
  SCOPED_TRACE(where + ": " + o.path());
  // The index wraps over the eight entries, so callers can pass a running counter or a random
  // number: 9 picks entry 1, the rotation.
  kFirstQueries[first % std::size(kFirstQueries)](o);
  // Three unequal components with mixed signs, so a swapped axis or a lost sign changes the
  // result.
  const Vec3 probe(0.3f, -1.25f, 2.0f);
  EXPECT_TRUE(nearVec(o.position(), walkPosition(o)));
  EXPECT_TRUE(nearQuat(o.rotation(), walkRotation(o)));
  EXPECT_TRUE(nearVec(o.lossyScale(), walkScale(o)));
  EXPECT_TRUE(nearVec(o.transformPoint(probe), walkPoint(o, probe)));
  // The same probe now stands for a world point rather than a local one, so this is an independent
  // check and not a round trip of the line above.
  EXPECT_TRUE(nearVec(o.inverseTransformPoint(probe), walkInversePoint(o, probe)));
  // A direction is only turned. Applying scale or position here would fail under any of the scaled
  // or moved parents.
  EXPECT_TRUE(nearVec(o.transformDirection(probe), walkRotation(o) * probe));
  EXPECT_TRUE(nearVec(o.forward(), walkRotation(o) * Vec3(0, 0, 1)));
  EXPECT_TRUE(nearMat(o.localToWorld(), walkMatrix(o)));
  EXPECT_TRUE(nearMat(o.worldToLocal(), glm::inverse(walkMatrix(o))));
}

// ---- A small scene: root > mid > leaf, a sibling of mid, and an unrelated root.

struct Scene {
  // Members are initialized in declaration order, so the world has to come first, and each parent
  // before the objects that name it as their parent.
  World world;
  Object& root = world.createObject("root");
  Object& mid = world.createObject("mid", &root);
  Object& leaf = world.createObject("leaf", &mid);
  Object& sibling = world.createObject("sibling", &root);
  Object& other = world.createObject("other");

  // Root and mid have uneven scales and both are turned, so their combined matrices contain shear
  // and the order of operations matters in every check below them.
  Scene() {
    root.setLocalPosition({1, 2, 3});
    root.setLocalEulerAngles({0, 90, 0});
    root.setLocalScale({2, 1, 0.5f});
    mid.setLocalPosition({0, 1, 2});
    mid.setLocalEulerAngles({30, 0, 10});
    mid.setLocalScale({1, 3, 1});
    leaf.setLocalPosition({1, 0, -1});
    leaf.setLocalEulerAngles({0, -45, 0});
    sibling.setLocalPosition({-2, 0, 0});
    other.setLocalPosition({10, 0, -4});
    other.setLocalEulerAngles({0, 0, 60});
    other.setLocalScale({1.5f, 1.5f, 0.5f});
  }

  // These are the five objects of the fresh scene. Anything a case creates later is not in this
  // list, which is why the stale-value test collects objects by walking the trees instead.
  std::vector<Object*> all() { return {&root, &mid, &leaf, &sibling, &other}; }
  // Every kept value, so that each of them can go stale.
  void readAll() {
    for (Object* o : all()) {
      (void)o->position();
      (void)o->rotation();
      (void)o->lossyScale();
      (void)o->localToWorld();
    }
  }
};

// Each case reads and changes in its own order on a fresh scene, then every object is checked,
// the leaf first so that its query has to clean the chain above it.
struct StaleCase {
  const char* name;
  // Does both the reads that fill the cache and the changes that make it stale, in the order the
  // case is about.
  std::function<void(Scene&)> run;
};

TEST(WorldTransformCache, CachedValuesFollowEveryChangeAbove) {
  const StaleCase cases[] = {
      {"grandparent moved after the leaf was read",
       [](Scene& s) {
         (void)s.leaf.position();
         // The leaf has a cached position at this point and none of its own setters run, so the
         // change two levels up is the only thing that can mark that value stale.
         s.root.setLocalPosition({-3, 0, 7});
       }},
      {"grandparent turned after the leaf was read",
       [](Scene& s) {
         (void)s.leaf.rotation();
         s.root.setLocalEulerAngles({10, -70, 5});
       }},
      {"grandparent scaled after the leaf was read",
       [](Scene& s) {
         (void)s.leaf.lossyScale();
         s.root.setLocalScale({0.5f, 4, 1});
       }},
      {"grandparent moved through its world setters after the leaf was read",
       [](Scene& s) {
         (void)s.leaf.localToWorld();
         s.root.translate({1, 2, 3});
         s.root.lookAt({0, 5, 0});
       }},
      {"parent changed twice without a read in between",
       [](Scene& s) {
         (void)s.leaf.position();
         s.mid.setLocalPosition({4, 4, 4});
         // This second change hits a parent that is already stale, with a leaf below it that is
         // stale too. Marking must cope with both without losing either change.
         s.mid.setLocalEulerAngles({0, 0, 90});
       }},
      {"middle read while the root changes again",
       [](Scene& s) {
         (void)s.leaf.position();
         s.root.setLocalPosition({0, 0, 0});
         (void)s.mid.rotation();
         // Reading mid brought root and mid up to date but left the leaf stale. This change meets
         // a clean parent above a stale leaf, and the leaf's next read has to take in both root
         // changes.
         s.root.setLocalEulerAngles({0, 180, 0});
       }},
      {"middle read after its own change, root changed afterwards",
       [](Scene& s) {
         s.readAll();
         s.mid.setLocalScale({2, 2, 2});
         (void)s.mid.position();
         // Mid is clean again after its own change while the leaf still waits for an update. The
         // root's change has to go through mid and end up in the leaf's values together with mid's
         // new scale.
         s.root.setLocalPosition({5, 5, 5});
       }},
      {"leaf re-parented keeping its world transform, then the new parent moves",
       [](Scene& s) {
         s.readAll();
         s.leaf.setParent(&s.other, true);
         // Keeping the world transform means the leaf's locals were worked out against `other`, so
         // moving `other` now must carry the leaf along.
         s.other.setLocalPosition({0, -3, 0});
         s.mid.setLocalPosition({9, 9, 9});  // the old chain no longer matters
       }},
      {"leaf re-parented keeping its locals",
       [](Scene& s) {
         s.readAll();
         s.leaf.setParent(&s.other, false);
       }},
      {"middle made a root keeping its locals, then the old root moves",
       [](Scene& s) {
         s.readAll();
         s.mid.setParent(nullptr, false);
         // Mid's locals now count as its world values, and the leaf went with it. The old root's
         // move must not reach either of them, while the sibling still follows.
         s.root.setLocalPosition({-8, 0, 0});
       }},
      {"unrelated root taken in under the leaf",
       [](Scene& s) {
         s.readAll();
         // This makes a chain of four, root > mid > leaf > other, so the root's turn has to reach
         // an object that had its own cached values as a separate root.
         s.other.setParent(&s.leaf, true);
         s.root.setLocalEulerAngles({45, 45, 45});
       }},
      // The new child and the copy never have a setter called: World writes their locals.
      {"child made under a moved parent nobody read, read, then the parent moves again",
       [](Scene& s) {
         s.mid.setLocalPosition({3, 3, 3});
         // The parent is stale at the moment the child is made. The read that follows cleans both,
         // and the parent's second move must then reach a child that was never marked through a
         // setter of its own.
         Object& made = s.world.createObject("made", &s.mid);
         (void)made.position();
         s.mid.setLocalPosition({-3, 0, 0});
       }},
      {"copy made under a moved parent nobody read, read, then the parent moves again",
       [](Scene& s) {
         s.sibling.setLocalPosition({0, 4, 0});
         const Object& copy = s.world.instantiate(s.other, &s.sibling);
         (void)copy.position();
         s.sibling.setLocalPosition({0, -4, 0});
       }},
      {"sibling order changed",
       [](Scene& s) {
         s.readAll();
         s.sibling.setSiblingIndex(0);
         s.root.setLocalPosition({2, 2, 2});
       }},
  };
  // The counter runs on across objects and cases, so successive checks start from different
  // queries.
  std::size_t first = 0;
  for (const StaleCase& c : cases) {
    Scene s;
    c.run(s);
    std::vector<const Object*> order;  // every object, each after its descendants
    for (const Object* top : {&s.root, &s.other}) {
      // A case may have put `other` under the leaf. It is then found through the root's tree, and
      // starting from it as well would list it twice.
      if (top->parent() != nullptr) continue;
      // Popping a node before pushing its children lists every parent ahead of its descendants.
      // Going through children() also picks up objects the case created or copied.
      std::vector<const Object*> stack{top};
      while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (const Object* child : o->children()) stack.push_back(child);
      }
    }
    // Reversing puts descendants first. In the untouched scene, with children in creation order,
    // the list root, sibling, mid, leaf, other becomes other, leaf, mid, sibling, root. Checking
    // ancestors first would clean the chain before the lower objects were asked.
    std::reverse(order.begin(), order.end());
    // The leaf goes ahead of everything else and is checked once more in its place in the loop, by
    // then already clean and with another first query.
    expectMatchesWalk(s.leaf, c.name, first++);
    for (const Object* o : order) expectMatchesWalk(*o, c.name, first++);
  }
}

TEST(WorldTransformCache, ReparentingKeepsTheWorldTransformOrTheLocalOne) {
  Scene s;
  // Fills the cache under the old parent, so a value carried over by mistake after re-parenting
  // would be noticed.
  s.readAll();
  const Vec3 before = s.leaf.position();
  const Quat turned = s.leaf.rotation();

  // Position and rotation are held to their earlier values. The scale is compared just with the
  // walk over the new chain, since a local scale cannot in general reproduce what a turned,
  // unevenly scaled parent did.
  s.leaf.setParent(&s.sibling, true);
  EXPECT_TRUE(nearVec(s.leaf.position(), before));
  EXPECT_TRUE(nearQuat(s.leaf.rotation(), turned));
  expectMatchesWalk(s.leaf, "kept world");

  // Taken after the first re-parenting, because that call solved new locals for the leaf under
  // `sibling`.
  const Vec3 locals = s.leaf.localPosition();
  const Quat localTurn = s.leaf.localRotation();
  s.leaf.setParent(&s.other, false);
  // Exact equality, not a tolerance: with keepWorld false the locals must stay untouched, not be
  // solved again to nearly the same numbers.
  EXPECT_EQ(s.leaf.localPosition(), locals);
  EXPECT_EQ(s.leaf.localRotation(), localTurn);
  EXPECT_TRUE(nearVec(s.leaf.position(), walkPoint(s.other, locals)));
  expectMatchesWalk(s.leaf, "kept locals");

  s.leaf.setParent(nullptr, false);
  // Without a parent the world values are the local ones, so they must match exactly.
  EXPECT_EQ(s.leaf.position(), locals);
  EXPECT_EQ(s.leaf.rotation(), localTurn);
}

// ---- The world version.

struct VersionCase {
  const char* name;
  std::function<void(Scene&)> change;
  // The list works both ways: an object named here must get a different version, and one left out
  // must keep its own. An empty list means the change must be invisible in all five objects.
  std::vector<std::string> changed;  // the objects whose world version must move
};

TEST(WorldVersion, MovesForTheChangedSubtreeOnly) {
  const VersionCase cases[] = {
      {"root moved",
       [](Scene& s) {
         s.root.setLocalPosition({0, 0, 0});
       },
       {"root", "mid", "leaf", "sibling"}},
      {"root moved by its world position",
       [](Scene& s) {
         s.root.setPosition({7, 7, 7});
       },
       {"root", "mid", "leaf", "sibling"}},
      {"middle turned",
       [](Scene& s) {
         s.mid.setLocalEulerAngles({0, 10, 0});
       },
       {"mid", "leaf"}},
      {"middle turned in world axes",
       [](Scene& s) {
         s.mid.setEulerAngles({0, 10, 0});
       },
       {"mid", "leaf"}},
      {"leaf scaled",
       [](Scene& s) {
         s.leaf.setLocalScale({2, 2, 2});
       },
       {"leaf"}},
      {"unrelated root moved",
       [](Scene& s) {
         s.other.translate({1, 0, 0});
       },
       {"other"}},
      {"middle re-parented keeping its world transform",
       [](Scene& s) { s.mid.setParent(&s.other, true); },
       {"mid", "leaf"}},
      {"middle re-parented keeping its locals",
       [](Scene& s) { s.mid.setParent(&s.other, false); },
       {"mid", "leaf"}},
      {"leaf made a root", [](Scene& s) { s.leaf.setParent(nullptr); }, {"leaf"}},
      // Nothing changes below.
      {"same local position",
       [](Scene& s) { s.root.setLocalPosition(s.root.localPosition()); },
       {}},
      {"same local rotation", [](Scene& s) { s.mid.setLocalRotation(s.mid.localRotation()); }, {}},
      {"same local scale", [](Scene& s) { s.mid.setLocalScale(s.mid.localScale()); }, {}},
      {"same world position of a root",
       [](Scene& s) { s.root.setPosition(s.root.position()); },
       {}},
      {"same parent again", [](Scene& s) { s.leaf.setParent(&s.mid, false); }, {}},
      {"parenting under a descendant, which is ignored",
       [](Scene& s) { s.root.setParent(&s.leaf); },
       {}},
      {"sibling order", [](Scene& s) { s.sibling.setSiblingIndex(0); }, {}},
      {"deactivation", [](Scene& s) { s.root.setActive(false); }, {}},
      {"tag and name",
       [](Scene& s) {
         s.mid.setTag("Other");
         s.mid.setName("renamed");
       },
       {}},
  };
  for (const VersionCase& c : cases) {
    Scene s;
    // Everything is clean before the versions are noted, so a difference afterwards comes from the
    // change and not from a first update.
    s.readAll();
    std::map<const Object*, std::uint32_t> noted;
    // Names are tied to objects here and not looked up in the world, because one case renames mid
    // and would otherwise lose it.
    const std::map<std::string, Object*> byName = {{"root", &s.root},
                                                   {"mid", &s.mid},
                                                   {"leaf", &s.leaf},
                                                   {"sibling", &s.sibling},
                                                   {"other", &s.other}};
    for (const auto& [name, o] : byName) noted[o] = o->worldVersion();
    c.change(s);
    for (const auto& [name, o] : byName) {
      const bool expectChange =
          std::find(c.changed.begin(), c.changed.end(), name) != c.changed.end();
      // Only inequality is tested, so versions need not increase. A needless change fails just as
      // a missing one does, since it would make users of the version redo work for an object that
      // did not move.
      EXPECT_EQ(o->worldVersion() != noted[o], expectChange) << c.name << ": " << name;
    }
  }
}

// The leaf's own setters are never called here. Each part notes the leaf's version, changes
// something above it and expects a different number, however many changes piled up in between.
TEST(WorldVersion, DiffersAfterChangesThatNobodyRead) {
  Scene s;
  s.readAll();
  const std::uint32_t seen = s.leaf.worldVersion();
  s.root.setLocalPosition({0, 9, 0});
  s.root.setLocalPosition({0, 8, 0});
  s.mid.setLocalScale({5, 5, 5});
  EXPECT_NE(s.leaf.worldVersion(), seen);

  // A version asked for without reading the transform still covers the changes after it.
  s.root.setLocalPosition({1, 1, 1});
  const std::uint32_t asked = s.leaf.worldVersion();
  s.root.setLocalPosition({2, 2, 2});
  EXPECT_NE(s.leaf.worldVersion(), asked);

  // The middle read in between leaves the leaf's pending change visible.
  const std::uint32_t before = s.leaf.worldVersion();
  s.root.setLocalPosition({3, 3, 3});
  (void)s.mid.position();
  // Root and mid are clean here and the leaf is not. Its version must still differ from the one
  // noted before both moves.
  s.root.setLocalPosition({4, 4, 4});
  EXPECT_NE(s.leaf.worldVersion(), before);
  expectMatchesWalk(s.leaf, "after the middle read");
}

// Between two parents at the same place the solved locals come out the same bits, so only the
// new parent itself can give the object its new version.
TEST(WorldVersion, ReparentingTakesANewVersionEvenWhenNoLocalValueChanges) {
  for (const bool keepWorld : {true, false}) {
    World world;
    Object& first = world.createObject("first");
    Object& second = world.createObject("second");
    Object& item = world.createObject("item", &first);
    Object& part = world.createObject("part", &item);
    item.setLocalPosition({1, 2, 3});
    part.setLocalPosition({4, 5, 6});
    // The new parent was moved away and back without anyone reading it.
    second.setLocalPosition({7, 7, 7});
    // Second is back at the origin like first, so their world transforms are equal, but it is
    // still unread when the item arrives under it.
    second.setLocalPosition({0, 0, 0});
    TransformChain seen;
    // The chain is taken for the child of the object that will move, so the test also shows that a
    // new parent higher up is noticed below.
    seen.take(part);
    const std::uint32_t itemVersion = item.worldVersion();
    const Vec3 locals = item.localPosition();

    item.setParent(&second, keepWorld);
    EXPECT_EQ(item.localPosition(), locals) << keepWorld;
    EXPECT_NE(item.worldVersion(), itemVersion) << keepWorld;
    EXPECT_FALSE(seen.same(part)) << keepWorld;
    // A move of the new parent must reach the part two levels down, which proves that it follows
    // the new chain and not just a new number.
    second.setLocalPosition({0, -1, 0});
    expectMatchesWalk(part, keepWorld ? "kept world" : "kept locals");
  }
}

TEST(TransformChainTest, FollowsTheWorldVersionAtAnyDepth) {
  World world;
  std::vector<Object*> chain;
  Object* parent = nullptr;
  for (int i = 0; i < 12; ++i) {  // deeper than any hierarchy the game builds
    Object& o = world.createObject(numbered("level", i), parent);
    o.setLocalPosition({1, 0, 0});
    o.setLocalEulerAngles({0, 15, 0});
    chain.push_back(&o);
    parent = &o;
  }
  Object& leaf = *chain.back();
  Object& other = world.createObject("other");

  TransformChain seen;
  // A chain that has taken nothing matches no object.
  EXPECT_FALSE(seen.same(leaf));
  // Taken before anything read the new objects: taking counts as reading.
  seen.take(leaf);
  EXPECT_TRUE(seen.same(leaf));
  // What was taken belongs to one object. Another one does not match, even though it has not
  // changed either.
  EXPECT_FALSE(seen.same(other));
  chain[6]->setLocalScale({2, 2, 2});  // the middle of the chain
  EXPECT_FALSE(seen.same(leaf));
  seen.take(leaf);
  chain[0]->setLocalPosition({3, 0, 0});
  chain[0]->setLocalPosition({4, 0, 0});
  EXPECT_FALSE(seen.same(leaf));
  seen.take(leaf);
  // Neither step touches the leaf's world transform: `other` is not above it yet, and level 11
  // gets its own current position written back. The match has to survive both.
  other.setLocalPosition({5, 5, 5});
  chain[11]->setLocalPosition(chain[11]->localPosition());
  EXPECT_TRUE(seen.same(leaf));
  // Levels 3 to 11 move under `other` as one piece. Their world transforms are kept, but the
  // parent change still counts as a change.
  chain[3]->setParent(&other, true);
  EXPECT_FALSE(seen.same(leaf));
  seen.take(leaf);
  // Clearing forgets the taken state, so the same unchanged leaf no longer matches.
  seen.clear();
  EXPECT_FALSE(seen.same(leaf));
}

// ---- Copies and templates.

TEST(WorldTransformCopies, CopiesComputeTheirOwnWorldTransform) {
  World world;
  Object& tmpl = world.createObject("tmpl");
  Object& arm = world.createObject("arm", &tmpl);
  Object& hand = world.createObject("hand", &arm);
  tmpl.setLocalPosition({100, 0, 0});
  tmpl.setLocalScale({2, 2, 2});
  arm.setLocalPosition({0, 1, 0});
  arm.setLocalEulerAngles({0, 90, 0});
  hand.setLocalPosition({0, 0, 1});
  hand.setLocalScale({1, 0.5f, 1});
  world.markTemplate(tmpl);
  // The template's world values are cached before it is copied.
  for (Object* o : {&tmpl, &arm, &hand}) expectMatchesWalk(*o, "template");

  // This overload puts the copy at the given position and rotation, so it ends at (4, 0, 0) and
  // not at the template's (100, 0, 0).
  Object& placed = world.instantiate(tmpl, Vec3(4, 0, 0), quatFromEuler({0, 90, 0}));
  Object& holder = world.createObject("holder");
  holder.setLocalPosition({0, 5, 0});
  holder.setLocalEulerAngles({0, 0, 30});  // and nobody read it since
  // This overload places the copy under a parent that is stale at the time, so the first read of
  // the copy has to bring the holder up to date as well.
  Object& under = world.instantiate(tmpl, &holder);

  for (Object* copy : {&placed, &under}) {
    Object* copyHand = copy->child(0)->child(0);
    ASSERT_NE(copyHand, nullptr);
    expectMatchesWalk(*copyHand, "copy");
    expectMatchesWalk(*copy->child(0), "copy");
  }
  EXPECT_TRUE(nearVec(placed.position(), {4, 0, 0}));
  // The copy under the holder took the template's locals: the hand sits where the template's
  // chain puts it, carried by the holder.
  EXPECT_TRUE(nearVec(under.child(0)->child(0)->position(),
                      walkPoint(holder, walkPoint(arm, hand.localPosition()))));

  // Moving a copy moves its own tree only.
  const std::uint32_t templateHand = hand.worldVersion();
  // Noted after copying and before the copies move. The template's hand is later compared exactly,
  // in version and position, so a link left from a copy back to its template would show.
  const Vec3 templateHandAt = hand.position();
  holder.setLocalPosition({0, -5, 0});
  placed.setLocalScale({3, 3, 3});
  expectMatchesWalk(*under.child(0)->child(0), "moved copy");
  expectMatchesWalk(*placed.child(0)->child(0), "scaled copy");
  EXPECT_EQ(hand.worldVersion(), templateHand);
  EXPECT_EQ(hand.position(), templateHandAt);
}

// ---- Random hierarchies and random operations.

constexpr int kObjects = 36;
// Depth counts the parents above an object, so 6 allows chains of seven objects. The constructor
// and reparent() both keep to this limit.
constexpr int kMaxDepth = 6;

int depthOf(const Object& o) {
  int d = 0;
  for (const Object* a = o.parent(); a != nullptr; a = a->parent()) ++d;
  return d;
}

// Counts the levels below the object: 0 without children, otherwise one more than its tallest
// child.
int heightOf(const Object& o) {
  int h = 0;
  for (const Object* c : o.children()) h = std::max(h, 1 + heightOf(*c));
  return h;
}

struct Noted {
  std::uint32_t version = 0;
  Vec3 position{0.0f};
  Quat rotation = kIdentityRotation;
  Vec3 scale{0.0f};
  // Stays false until the first check, so the default version 0 is not mistaken for one that was
  // really read.
  bool valid = false;
};

// Builds a random forest, changes it step by step and compares the cache in three ways: against
// the walk, against the values noted at the same version, and against fresh copies. All choices
// come from one generator, so adding or removing a draw changes everything after it for a given
// seed.
class RandomHierarchy {
 public:
  explicit RandomHierarchy(std::uint32_t seed) : random_(seed) {
    for (int i = 0; i < kObjects; ++i) {
      Object* parent = nullptr;
      // The first object is a root, and each later one has a one in three chance of being one.
      // Otherwise a parent is drawn from the objects made before it. A candidate already at depth
      // 6 is refused, and the object becomes a root instead.
      if (i > 0 && pick(3) != 0) {
        Object* candidate = objects_[static_cast<std::size_t>(pick(i))];
        if (depthOf(*candidate) < kMaxDepth) parent = candidate;
      }
      Object& o = world_.createObject(numbered("o", i), parent);
      o.setLocalPosition(point());
      o.setLocalRotation(turn());
      o.setLocalScale(scale());
      objects_.push_back(&o);
    }
    noted_.resize(objects_.size());
  }

  void run(int steps) {
    // Changes with their weights: the ones that move things most often.
    const std::vector<std::pair<int, std::function<void(Object&)>>> changes = {
        {4, [&](Object& o) { o.setLocalPosition(point()); }},
        {3, [&](Object& o) { o.setLocalRotation(turn()); }},
        {2, [&](Object& o) { o.setLocalScale(scale()); }},
        {2, [&](Object& o) { o.setPosition(point()); }},
        {2, [&](Object& o) { o.setRotation(turn()); }},
        {1,
         [&](Object& o) {
           o.translate(point() * 0.1f, pick(2) != 0 ? Space::Self : Space::World);
         }},
        {2, [&](Object& o) { reparent(o); }},
        {1, [&](Object& o) { o.setSiblingIndex(pick(4)); }},
        {1, [&](Object& o) { o.setActive(!o.activeSelf()); }},
        {2, [&](Object& o) { o.setLocalPosition(o.localPosition()); }},
        {1, [&](Object& o) { o.setLocalScale(o.localScale()); }},
    };
    // The weights add up to 21, so a position change is drawn in 4 of 21 steps. Summing them here
    // means a new entry needs no other number adjusted.
    int total = 0;
    for (const auto& c : changes) total += c.first;

    for (int step = 0; step < steps; ++step) {
      int roll = pick(total);
      for (const auto& [weight, change] : changes) {
        if (roll < weight) {
          change(any());
          break;
        }
        // Taking off each weight passed turns the roll into an offset within the next entry. A
        // roll of 5 is not below 4, becomes 1, and is below 3, so it selects the local rotation.
        roll -= weight;
      }
      // Read a few objects between changes, so some parts are clean and some dirty.
      for (int reads = pick(3); reads > 0; --reads) check(any(), step);
      // Runs at steps 249, 499 and so on, which makes six times in a run of 1500. Each time the
      // tree is a mix of clean and stale objects.
      if (step % 250 == 249) checkCopies(step);
    }
    // Objects the random reads happened to miss are checked here. The label is the step count
    // itself, one past the last real step.
    for (Object* o : objects_) check(*o, steps);
  }

 private:
  // The distribution includes both ends, hence n - 1. n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  float range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
  // Braces evaluate their elements from left to right, so the three draws land in x, y and z in a
  // fixed order, which the arguments of an ordinary call would not promise.
  Vec3 point() { return {range(-5, 5), range(-5, 5), range(-5, 5)}; }
  Quat turn() { return quatFromEuler({range(-180, 180), range(-180, 180), range(-180, 180)}); }
  // Drawn scales stay well away from zero, because the inverse walk divides by them and the matrix
  // inverse needs them nonzero too.
  Vec3 scale() { return {range(0.5f, 2), range(0.5f, 2), range(0.5f, 2)}; }
  // Relies on objects_ holding all kObjects entries, so it can be used once the constructor has
  // filled the list.
  Object& any() { return *objects_[static_cast<std::size_t>(pick(kObjects))]; }

  void reparent(Object& o) {
    // One call in five makes the object a root. Otherwise the drawn parent may be the object
    // itself or one of its descendants, so setParent gets such requests as well.
    Object* parent = pick(5) == 0 ? nullptr : &any();
    // The deepest object under `o` would end at this depth. With a parent at depth 3 and a height
    // of 2 that is 6 and allowed; a parent at depth 4 gives 7 and the change is dropped.
    if (parent != nullptr && depthOf(*parent) + 1 + heightOf(o) > kMaxDepth) return;
    o.setParent(parent, pick(2) != 0);
  }

  void check(Object& o, int step) {
    // The position in objects_ is also the index into noted_. The object has to come from
    // objects_, since a copy would give an index past the end.
    Noted& n = noted_[static_cast<std::size_t>(std::find(objects_.begin(), objects_.end(), &o) -
                                               objects_.begin())];
    const std::string where = numbered("step ", step);
    expectMatchesWalk(o, where, static_cast<std::size_t>(pick(100)));
    const std::uint32_t version = o.worldVersion();
    // An unchanged version promises the very same world transform.
    if (n.valid && version == n.version) {
      EXPECT_TRUE(sameBits(o.position(), n.position) && sameBits(o.rotation(), n.rotation) &&
                  sameBits(o.lossyScale(), n.scale))
          << where << ": " << o.path() << " kept version " << version << " but moved";
    }
    // Replaces the note on every check, so the next comparison is with the latest reading. A new
    // version with equal values passes here; the promise tested is just that an equal version
    // means equal values.
    n = Noted{version, o.position(), o.rotation(), o.lossyScale(), true};
  }

  // A copy computes every world value afresh from the same locals: the cached values of the
  // originals must be exactly those.
  void checkCopies(int step) {
    for (Object* o : objects_) {
      // Copying a root copies everything below it, so starting from the roots covers each object
      // once.
      if (o->parent() != nullptr) continue;
      Object& copy = world_.instantiate(*o, nullptr);
      compareTrees(*o, copy, step);
      world_.destroy(copy);
    }
  }

  void compareTrees(const Object& original, const Object& copy, int step) {
    EXPECT_TRUE(sameBits(original.position(), copy.position()) &&
                sameBits(original.rotation(), copy.rotation()) &&
                sameBits(original.lossyScale(), copy.lossyScale()) &&
                sameBits(original.localToWorld(), copy.localToWorld()))
        << "step " << step << ": " << original.path() << " differs from its fresh copy";
    // Stops this call before child(i) could run past the copy's children. It returns from the
    // current call only, so the remaining trees are still compared.
    ASSERT_EQ(original.childCount(), copy.childCount());
    for (std::size_t i = 0; i < original.childCount(); ++i) {
      compareTrees(*original.child(i), *copy.child(i), step);
    }
  }

  std::mt19937 random_;
  World world_;
  // Does not own the objects; world_ does. The list is fixed after construction, and the temporary
  // copies never enter it.
  std::vector<Object*> objects_;
  // Runs parallel to objects_, one entry per object at the same index.
  std::vector<Noted> noted_;
};

// The walks skip turning by the identity and scaling by 1 where that is provably a no-op: the
// points must come out bit for bit as the plain formula gives them, for points the shortcut
// must not take (-0, infinities, NaN) as much as for ordinary ones.
TEST(TransformPointBits, PlainLevelsGiveTheFormulasBitsForEveryPoint) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Level {
    const char* name;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  // "almost plain" differs from a plain level by the smallest step in scale z and a tiny rotation
  // x, so a shortcut that tested with a tolerance would take it. "turned" and "scaled" each leave
  // the other part plain, so one skip is tested without the other.
  const Level levels[] = {
      {"plain", Vec3(0), Quat(1, 0, 0, 0), Vec3(1)},
      {"moved", Vec3(1.5f, -2, 0.25f), Quat(1, 0, 0, 0), Vec3(1)},
      {"minus zeros", Vec3(-0.0f, 0, -0.0f), Quat(1, -0.0f, 0, -0.0f), Vec3(1)},
      {"w -1", Vec3(3, 0, -1), Quat(-1, 0, -0.0f, 0), Vec3(1)},
      {"turned", Vec3(0, 1, 0), glm::normalize(Quat(0.9f, 0.1f, -0.3f, 0.2f)), Vec3(1)},
      {"scaled", Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(2, 1, 0.5f)},
      {"almost plain", Vec3(0), Quat(1, 1e-8f, 0, 0), Vec3(1, 1, 1.0000001f)},
  };
  // Negative zeros matter because -0 + 0 gives +0: leaving out an addition that looks harmless
  // changes the sign bit. Infinity times zero gives NaN, so a skipped multiplication by the
  // identity's zeros shows up too.
  const Vec3 points[] = {
      Vec3(0),           Vec3(-0.0f),           Vec3(-0.0f, 0, 0),
      Vec3(1, -0.0f, 2), Vec3(0.3f, -1.25f, 2), Vec3(1e30f, -1e-30f, 7),
      Vec3(inf, 0, 1),   Vec3(-inf, -0.0f, 0),  Vec3(nan, 1, 0),
  };
  // Each level is reached through another one set before it (the walks go by what the
  // object noted of its last rotation and scale), and copied (copies note it as well).
  constexpr std::size_t kLevels = std::size(levels);
  World world;
  // Every level is tried above every other, itself included, which makes 49 pairs.
  for (std::size_t t = 0; t < kLevels; ++t) {
    for (std::size_t u = 0; u < kLevels; ++u) {
      const Level& top = levels[t];
      const Level& below = levels[u];
      Object& a = world.createObject("a");
      Object& b = world.createObject("b", &a);
      // The offsets 4 and 5 are not multiples of 7, so the earlier level is never the wanted one.
      // The top "plain" level follows "turned" and the lower one follows "scaled", so a note left
      // over from the first set would pick the wrong path.
      for (auto [o, l, before] : {std::tuple{&a, &top, &levels[(t + 4) % kLevels]},
                                  std::tuple{&b, &below, &levels[(u + 5) % kLevels]}}) {
        for (const Level* set : {before, l}) {
          o->setLocalPosition(set->position);
          o->setLocalRotation(set->rotation);
          o->setLocalScale(set->scale);
        }
      }
      Object& copy = world.instantiate(a, nullptr);
      // Each leaf is compared with a walk over its own chain, so the copy is judged by its own
      // locals and not by the original's results.
      for (const Object* leaf : {&b, copy.child(0)}) {
        for (const Vec3& p : points) {
          SCOPED_TRACE(std::string(top.name) + " > " + below.name + (leaf == &b ? "" : ", copied") +
                       ", point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                       std::to_string(p.z) + ")");
          const Vec3 there = leaf->transformPoint(p);
          const Vec3 wantThere = walkPoint(*leaf, p);
          EXPECT_TRUE(sameBits(there, wantThere))
              << there.x << " " << there.y << " " << there.z << " want " << wantThere.x << " "
              << wantThere.y << " " << wantThere.z;
          // Here p is read as a world point, so the special values also go through the subtraction
          // and division of the inverse walk.
          const Vec3 back = leaf->inverseTransformPoint(p);
          const Vec3 wantBack = walkInversePoint(*leaf, p);
          EXPECT_TRUE(sameBits(back, wantBack))
              << back.x << " " << back.y << " " << back.z << " want " << wantBack.x << " "
              << wantBack.y << " " << wantBack.z;
        }
      }
      world.destroy(a);
      world.destroy(copy);
      world.frame(0.02f);
    }
  }
}

TEST(WorldTransformRandom, CacheMatchesTheWalkUnderRandomChanges) {
  // Fixed seeds make a failing run repeatable, and the trace names the seed. Each one starts with
  // a world and hierarchy of its own.
  for (const std::uint32_t seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(numbered("seed ", static_cast<int>(seed)));
    RandomHierarchy h(seed);
    h.run(1500);
  }
}

}  // namespace
}  // namespace engine
