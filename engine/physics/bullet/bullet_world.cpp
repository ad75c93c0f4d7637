#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "engine/physics/body.h"
#include "engine/physics/bullet/overlap.h"

namespace engine {
namespace {

// How far a solid collider may move before its broadphase box is renewed.
constexpr btScalar kBroadphaseMargin = TriggerGrid::kMargin;

Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

const ColliderInfo& infoOf(const btBroadphaseProxy* proxy) {
  const auto* collider = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<const ColliderInfo*>(collider->getUserPointer());
}

// Pairs report in the order of their ends: by the object's creation serial, then the volume's
// place among its components (TriggerPairs sorts by the same).
bool endBefore(const PairEnd& a, const PairEnd& b) {
  return std::tie(a.serial, a.order) < std::tie(b.serial, b.order);
}

}  // namespace

// Two colliders never have the same ends, but the pointers break a tie all the same.
bool BulletWorld::reportsBefore(const Candidate& x, const Candidate& y) {
  const auto key = [](const Candidate& c) {
    return std::tie(c.a->end.serial, c.a->end.order, c.b->end.serial, c.b->end.order);
  };
  if (key(x) != key(y)) return key(x) < key(y);
  const std::less<const ColliderInfo*> less;
  return less(x.a, y.a) || (x.a == y.a && less(x.b, y.b));
}

bool mayPair(const ColliderInfo& a, const ColliderInfo& b) {
  if (a.end.object == b.end.object) return false;
  if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
  if (a.end.volume < 0 || b.end.volume < 0) return false;
  if (a.isStatic && b.isStatic) return false;
  if (!a.listens && !b.listens) return false;
  if ((!a.trigger && a.solidsOnly) || (!b.trigger && b.solidsOnly)) return false;
  return true;
}

class BulletWorld::Filter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return mayPair(infoOf(p0), infoOf(p1));
  }
};

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<Filter>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
  capsuleBox_.registerWith(*dispatcher_);
  world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // A moving body's box in the broadphase reaches ahead of it by its own half size, so that
  // walking renews it every few steps, not on every one.
  broadphase_->m_prediction = 1.0f;
}

BulletWorld::~BulletWorld() {
  // Whatever the owner left in the world goes first, while the world can still clean up.
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
  }
}

void BulletWorld::add(btCollisionObject& collider, ColliderInfo& info) {
  collider.setUserPointer(&info);
  info.collider = &collider;
  // Bullet's world holds only what solid contacts need; a trigger lives in the trigger tree.
  // A solid collider that Bullet never moves joins its broadphase only, not its list of
  // collision objects: every step walks that list (kinematic states, islands) for what only
  // the bodies it integrates need. Its island tag and companion stay -1, as Bullet sets them
  // for static and kinematic objects; its contacts come through the broadphase's pairs.
  if (!info.trigger) {
    btVector3 lo;
    btVector3 hi;
    collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
    collider.setBroadphaseHandle(broadphase_->createProxy(
        lo, hi, collider.getCollisionShape()->getShapeType(), &collider,
        btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, dispatcher_.get()));
    collider.forceActivationState(ISLAND_SLEEPING);
  }
  joinTriggers(collider, info);
  moved(collider);
}

void BulletWorld::add(btRigidBody& body, ColliderInfo& info) {
  body.setUserPointer(&info);
  info.collider = &body;
  world_->addRigidBody(&body);
  body.forceActivationState(DISABLE_DEACTIVATION);
  joinTriggers(body, info);
  if (info.triggerBox >= 0) {
    info.dynamicSlot = static_cast<int>(dynamics_.size());
    dynamics_.push_back(&body);
  }
}

void BulletWorld::remove(btCollisionObject& collider) {
  if (collider.getWorldArrayIndex() >= 0) {
    world_->removeCollisionObject(&collider);
  } else if (btBroadphaseProxy* proxy = collider.getBroadphaseHandle()) {
    // What removeCollisionObject does for one in the broadphase only.
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    broadphase_->destroyProxy(proxy, dispatcher_.get());
    collider.setBroadphaseHandle(nullptr);
  }
  leaveTriggers(*static_cast<ColliderInfo*>(collider.getUserPointer()));
}

void BulletWorld::setShape(btRigidBody& body, btCollisionShape& shape) {
  if (body.getCollisionShape() == &shape) return;
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
    world_->getPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
  }
  body.setCollisionShape(&shape);
}

// A collider joins the trigger grid when some pair of it can report: a solid volume that
// meets only solids, or a volume that never reports, stays out.
void BulletWorld::joinTriggers(btCollisionObject& collider, ColliderInfo& info) {
  // An info copied from one that was in the world brings its old places along.
  info.triggerBox = -1;
  info.listenerBox = -1;
  info.dynamicSlot = -1;
  info.reboxedSlot = -1;
  info.reboxedStep = 0;
  if (info.end.volume < 0 || (!info.trigger && info.solidsOnly)) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  info.lo = toVec(lo);
  info.hi = toVec(hi);
  info.posedStep = step_;
  info.triggerBox = gridOf(info).add(info.lo, info.hi, &info);
  if (info.listens) info.listenerBox = listenerGrid_.add(info.lo, info.hi, &info);
  // A newcomer looks for its pairs at the next step.
  markReboxed(info);
}

void BulletWorld::leaveTriggers(ColliderInfo& info) {
  if (info.triggerBox < 0) return;
  gridOf(info).remove(info.triggerBox);
  info.triggerBox = -1;
  if (info.listenerBox >= 0) listenerGrid_.remove(info.listenerBox);
  info.listenerBox = -1;
  if (info.reboxedStep == step_) reboxed_[static_cast<std::size_t>(info.reboxedSlot)] = nullptr;
  info.reboxedSlot = -1;
  info.reboxedStep = 0;
  if (info.dynamicSlot >= 0) {
    // Swap the last into the gap, so the list stays dense.
    const auto slot = static_cast<std::size_t>(info.dynamicSlot);
    dynamics_[slot] = dynamics_.back();
    static_cast<ColliderInfo*>(dynamics_[slot]->getUserPointer())->dynamicSlot = info.dynamicSlot;
    dynamics_.pop_back();
    info.dynamicSlot = -1;
  }
  // Its pairs go at once: the collider may be gone before the next step.
  std::erase_if(candidates_, [&](const Candidate& c) { return c.a == &info || c.b == &info; });
}

void BulletWorld::markReboxed(ColliderInfo& info) {
  if (info.reboxedStep == step_) return;
  info.reboxedStep = step_;
  info.reboxedSlot = static_cast<int>(reboxed_.size());
  reboxed_.push_back(&info);
}

// The collider is now within `lo`..`hi`: its pairs are tested again, and looked for again if
// it left its grid boxes. Both boxes are always the same, so the second renews when the
// first does.
void BulletWorld::place(ColliderInfo& info, const btVector3& lo, const btVector3& hi) {
  info.lo = toVec(lo);
  info.hi = toVec(hi);
  info.posedStep = step_;
  const bool renewed = gridOf(info).move(info.triggerBox, info.lo, info.hi);
  if (!renewed) return;
  if (info.listenerBox >= 0) listenerGrid_.move(info.listenerBox, info.lo, info.hi);
  markReboxed(info);
}

// A collider that moves a little each step would otherwise be taken out of Bullet's tree and
// matched against the others on every step. Its broadphase box is kept larger than the
// collider by a margin and renewed only once the collider leaves it (the trigger grid does the
// same); the exact tests decide, so only more candidates come of it.
void BulletWorld::moved(btCollisionObject& collider) {
  ColliderInfo& info = *static_cast<ColliderInfo*>(collider.getUserPointer());
  btBroadphaseProxy* proxy = collider.getBroadphaseHandle();
  if (proxy == nullptr && info.triggerBox < 0) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  if (info.triggerBox >= 0) place(info, lo, hi);
  if (proxy == nullptr) return;
  const btVector3& kept0 = proxy->m_aabbMin;
  const btVector3& kept1 = proxy->m_aabbMax;
  if (kept0.x() <= lo.x() && kept0.y() <= lo.y() && kept0.z() <= lo.z() && hi.x() <= kept1.x() &&
      hi.y() <= kept1.y() && hi.z() <= kept1.z()) {
    return;
  }
  const btVector3 margin(kBroadphaseMargin, kBroadphaseMargin, kBroadphaseMargin);
  broadphase_->setAabb(proxy, lo - margin, hi + margin, dispatcher_.get());
}

// What the collider moves with changed: that decides its answers, not which pairs it has.
void BulletWorld::touched(btCollisionObject& collider) {
  ColliderInfo& info = *static_cast<ColliderInfo*>(collider.getUserPointer());
  if (info.triggerBox < 0) return;
  info.posedStep = step_;
}

void BulletWorld::step(float dt, TriggerPairs& pairs) {
  pairs_ = &pairs;
  findTriggerPairs();
  pairs_ = nullptr;
  world_->stepSimulation(dt, 0);
}

Vec3 BulletWorld::gravity() const {
  const btVector3 g = world_->getGravity();
  return Vec3(g.x(), g.y(), g.z());
}

void BulletWorld::setGravity(const Vec3& g) { world_->setGravity(btVector3(g.x, g.y, g.z)); }

std::size_t BulletWorld::pairCount() const {
  return static_cast<std::size_t>(world_->getPairCache()->getNumOverlappingPairs()) +
         candidates_.size();
}

void BulletWorld::findTriggerPairs() {
  btVector3 lo;
  btVector3 hi;
  // Bullet moves dynamic bodies itself; their bounds follow them here, from where the step
  // starts, and they count as moved at every step.
  for (btCollisionObject* body : dynamics_) {
    body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
    place(*static_cast<ColliderInfo*>(body->getUserPointer()), lo, hi);
  }
  // Pairs of a renewed box are found again below; pairs of a collider that moved within its
  // box are tested again where they stand.
  std::size_t kept = 0;
  for (const Candidate& c : candidates_) {
    if (c.a->reboxedStep == step_ || c.b->reboxedStep == step_) continue;
    Candidate& k = candidates_[kept++];
    k = c;
    if (c.a->posedStep == step_ || c.b->posedStep == step_) k.hit = hit(*c.a, *c.b);
  }
  candidates_.resize(kept);
  // A listener meets anything; a collider that does not listen meets only listeners. Static
  // colliders never meet static ones.
  for (ColliderInfo* self : reboxed_) {
    if (self == nullptr) continue;
    const TriggerGrid& own = gridOf(*self);
    const Vec3 boxLo = own.boxLo(self->triggerBox);
    const Vec3 boxHi = own.boxHi(self->triggerBox);
    const auto visit = [&](void* other) { meet(*self, *static_cast<ColliderInfo*>(other)); };
    if (self->listens) {
      movingGrid_.query(boxLo, boxHi, visit);
      if (!self->isStatic) staticGrid_.query(boxLo, boxHi, visit);
    } else {
      listenerGrid_.query(boxLo, boxHi, visit);
    }
  }
  // Two renewed colliders may each have found the pair. The list stays in the order the
  // pairs report in, so that the step's overlaps come sorted.
  const auto fresh = candidates_.begin() + static_cast<std::ptrdiff_t>(kept);
  std::sort(fresh, candidates_.end(), reportsBefore);
  candidates_.erase(
      std::unique(fresh, candidates_.end(),
                  [](const Candidate& x, const Candidate& y) { return x.a == y.a && x.b == y.b; }),
      candidates_.end());
  for (auto c = candidates_.begin() + static_cast<std::ptrdiff_t>(kept); c != candidates_.end();
       ++c) {
    c->hit = hit(*c->a, *c->b);
  }
  // The few new pairs go in among the kept ones from the back.
  if (candidates_.size() > kept && kept > 0) {
    merged_.assign(candidates_.begin() + static_cast<std::ptrdiff_t>(kept), candidates_.end());
    std::size_t to = candidates_.size();
    std::size_t from = kept;
    std::size_t next = merged_.size();
    while (next > 0) {
      if (from > 0 && reportsBefore(merged_[next - 1], candidates_[from - 1])) {
        candidates_[--to] = candidates_[--from];
      } else {
        candidates_[--to] = merged_[--next];
      }
    }
  }
  for (const Candidate& c : candidates_) {
    if (c.hit) pairs_->overlap(c.a->end, c.b->end);
  }
  reboxed_.clear();
  ++step_;
}

void BulletWorld::meet(ColliderInfo& self, ColliderInfo& other) {
  if (&other == &self) return;
  if ((!self.trigger && !other.trigger) || !mayPair(self, other)) return;
  if (endBefore(self.end, other.end)) {
    candidates_.push_back(Candidate{&self, &other, false});
  } else {
    candidates_.push_back(Candidate{&other, &self, false});
  }
}

bool BulletWorld::hit(const ColliderInfo& a, const ColliderInfo& b) {
  // Volumes that move with one body are parts of one thing and never meet each other.
  if (a.mover != nullptr && a.mover == b.mover) return false;
  // Colliders whose bounds stay apart by more than rounding cannot overlap.
  constexpr float kSlack = 0.01f;
  if (a.lo.x > b.hi.x + kSlack || b.lo.x > a.hi.x + kSlack || a.lo.y > b.hi.y + kSlack ||
      b.lo.y > a.hi.y + kSlack || a.lo.z > b.hi.z + kSlack || b.lo.z > a.hi.z + kSlack) {
    return false;
  }
  // The exact test sees a pair in one order whichever side found it: the listener first, of
  // two listeners the one made first.
  const bool aFirst = a.listens && (!b.listens || std::tie(a.end.serial, a.end.order) <
                                                      std::tie(b.end.serial, b.end.order));
  return aFirst ? overlaps(*a.collider, *b.collider) : overlaps(*b.collider, *a.collider);
}

// The exact test, whenever one of a pair's colliders moved: by the closed forms of overlap.h for
// the volumes' shapes, else by Bullet's own algorithm for the pair, made for this one test.
bool BulletWorld::overlaps(const btCollisionObject& a, const btCollisionObject& b) {
  if (const std::optional<bool> hit =
          shapesOverlap(*a.getCollisionShape(), a.getWorldTransform(), *b.getCollisionShape(),
                        b.getWorldTransform())) {
    return *hit;
  }
  const btCollisionObjectWrapper w0(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1,
                                    -1);
  const btCollisionObjectWrapper w1(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1,
                                    -1);
  btCollisionAlgorithm* algorithm =
      dispatcher_->findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (algorithm == nullptr) return false;
  btManifoldResult result(&w0, &w1);
  algorithm->processCollision(&w0, &w1, world_->getDispatchInfo(), &result);
  manifolds_.resize(0);
  algorithm->getAllContactManifolds(manifolds_);
  bool hit = false;
  for (int i = 0; i < manifolds_.size() && !hit; ++i) {
    const btPersistentManifold& m = *manifolds_[i];
    for (int k = 0; k < m.getNumContacts() && !hit; ++k) {
      hit = m.getContactPoint(k).getDistance() < 0.0f;
    }
  }
  algorithm->~btCollisionAlgorithm();
  dispatcher_->freeCollisionAlgorithm(algorithm);
  return hit;
}

}  // namespace engine
