#include "engine/physics/bullet_world.h"

#include "engine/physics/body.h"
#include "engine/physics/overlap.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace engine {
namespace {

// How far a solid collider may move before its broadphase box is renewed.
constexpr btScalar kBroadphaseMargin = TriggerGrid::kMargin;

Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

const ColliderInfo& infoOf(const btBroadphaseProxy* proxy) {
  const auto* collider = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<const ColliderInfo*>(collider->getUserPointer());
}

}  // namespace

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
  // Static and resting kinematic colliders sleep; only what physics moved, or what was
  // pushed through moved(), gets new bounds.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

BulletWorld::~BulletWorld() {
  // Whatever the owner left in the world goes first, while the world can still clean up.
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
  }
}

void BulletWorld::add(btCollisionObject& collider, ColliderInfo& info) {
  collider.setUserPointer(&info);
  // Bullet's world holds only what solid contacts need; a trigger lives in the trigger tree.
  if (!info.trigger) {
    world_->addCollisionObject(&collider, btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    collider.forceActivationState(ISLAND_SLEEPING);
  }
  joinTriggers(collider, info);
  moved(collider);
}

void BulletWorld::add(btRigidBody& body, ColliderInfo& info) {
  body.setUserPointer(&info);
  world_->addRigidBody(&body);
  body.forceActivationState(DISABLE_DEACTIVATION);
  joinTriggers(body, info);
  if (info.triggerBox >= 0) {
    info.dynamicSlot = static_cast<int>(dynamics_.size());
    dynamics_.push_back(&body);
  }
}

void BulletWorld::remove(btCollisionObject& collider) {
  if (collider.getBroadphaseHandle() != nullptr) world_->removeCollisionObject(&collider);
  leaveTriggers(collider, *static_cast<ColliderInfo*>(collider.getUserPointer()));
}

// A collider joins the trigger grid when some pair of it can report: a solid volume that
// meets only solids, or a volume that never reports, stays out.
void BulletWorld::joinTriggers(btCollisionObject& collider, ColliderInfo& info) {
  // An info copied from one that was in the world brings its old places along.
  info.triggerBox = -1;
  info.listenerBox = -1;
  info.dynamicSlot = -1;
  info.movedSlot = -1;
  info.movedStep = 0;
  if (info.end.volume < 0 || (!info.trigger && info.solidsOnly)) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  info.triggerBox = gridOf(info).add(toVec(lo), toVec(hi), &collider);
  if (info.listens) info.listenerBox = listenerGrid_.add(toVec(lo), toVec(hi), &collider);
  // A newcomer looks for its pairs at the next step.
  markMoved(collider, info, toVec(lo), toVec(hi));
}

void BulletWorld::leaveTriggers(const btCollisionObject& collider, ColliderInfo& info) {
  if (info.triggerBox < 0) return;
  gridOf(info).remove(info.triggerBox);
  info.triggerBox = -1;
  if (info.listenerBox >= 0) listenerGrid_.remove(info.listenerBox);
  info.listenerBox = -1;
  if (info.movedStep == step_) moved_[static_cast<std::size_t>(info.movedSlot)].collider = nullptr;
  info.movedSlot = -1;
  info.movedStep = 0;
  if (info.dynamicSlot >= 0) {
    // Swap the last into the gap, so the list stays dense.
    const auto slot = static_cast<std::size_t>(info.dynamicSlot);
    dynamics_[slot] = dynamics_.back();
    static_cast<ColliderInfo*>(dynamics_[slot]->getUserPointer())->dynamicSlot = info.dynamicSlot;
    dynamics_.pop_back();
    info.dynamicSlot = -1;
  }
  // Its pairs go at once: the collider may be gone before the next step.
  std::erase_if(candidates_,
                [&](const Candidate& c) { return c.a == &collider || c.b == &collider; });
}

void BulletWorld::markMoved(btCollisionObject& collider, ColliderInfo& info, const Vec3& lo,
                            const Vec3& hi) {
  if (info.movedStep != step_) {
    info.movedStep = step_;
    info.movedSlot = static_cast<int>(moved_.size());
    moved_.push_back(MovedCollider{&collider, lo, hi});
    return;
  }
  MovedCollider& m = moved_[static_cast<std::size_t>(info.movedSlot)];
  m.lo = lo;
  m.hi = hi;
}

void BulletWorld::moveBoxes(ColliderInfo& info, const Vec3& lo, const Vec3& hi) {
  gridOf(info).move(info.triggerBox, lo, hi);
  if (info.listenerBox >= 0) listenerGrid_.move(info.listenerBox, lo, hi);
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
  if (info.triggerBox >= 0) {
    moveBoxes(info, toVec(lo), toVec(hi));
    markMoved(collider, info, toVec(lo), toVec(hi));
  }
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

void BulletWorld::touched(btCollisionObject& collider) {
  ColliderInfo& info = *static_cast<ColliderInfo*>(collider.getUserPointer());
  if (info.triggerBox < 0) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  markMoved(collider, info, toVec(lo), toVec(hi));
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
    auto& info = *static_cast<ColliderInfo*>(body->getUserPointer());
    moveBoxes(info, toVec(lo), toVec(hi));
    markMoved(*body, info, toVec(lo), toVec(hi));
  }
  const auto movedNow = [this](const btCollisionObject* c) {
    return static_cast<const ColliderInfo*>(c->getUserPointer())->movedStep == step_;
  };
  std::erase_if(candidates_,
                [&](const Candidate& c) { return movedNow(c.a) || movedNow(c.b); });
  const std::size_t kept = candidates_.size();
  // A moved listener meets anything; a moved collider that does not listen meets only
  // listeners. Static colliders never meet static ones.
  for (const MovedCollider& m : moved_) {
    if (m.collider == nullptr) continue;
    const auto& info = *static_cast<const ColliderInfo*>(m.collider->getUserPointer());
    const auto visit = [&](void* other) {
      meet(*m.collider, info, *static_cast<const btCollisionObject*>(other));
    };
    if (info.listens) {
      movingGrid_.query(m.lo, m.hi, visit);
      if (!info.isStatic) staticGrid_.query(m.lo, m.hi, visit);
    } else {
      listenerGrid_.query(m.lo, m.hi, visit);
    }
  }
  // Two moved colliders may each have found the pair.
  const auto byColliders = [](const Candidate& x, const Candidate& y) {
    const std::less<const btCollisionObject*> less;
    return less(x.a, y.a) || (x.a == y.a && less(x.b, y.b));
  };
  const auto fresh = candidates_.begin() + static_cast<std::ptrdiff_t>(kept);
  std::sort(fresh, candidates_.end(), byColliders);
  candidates_.erase(std::unique(fresh, candidates_.end(),
                                [](const Candidate& x, const Candidate& y) {
                                  return x.a == y.a && x.b == y.b;
                                }),
                    candidates_.end());
  for (const Candidate& c : candidates_) {
    if (!c.hit) continue;
    pairs_->overlap(static_cast<const ColliderInfo*>(c.a->getUserPointer())->end,
                    static_cast<const ColliderInfo*>(c.b->getUserPointer())->end);
  }
  moved_.clear();
  ++step_;
}

void BulletWorld::meet(const btCollisionObject& self, const ColliderInfo& info,
                       const btCollisionObject& other) {
  if (&other == &self) return;
  const auto& o = *static_cast<const ColliderInfo*>(other.getUserPointer());
  if ((!info.trigger && !o.trigger) || !mayPair(info, o)) return;
  // The exact test sees a pair in one order whichever side found it: the listener first, of
  // two listeners the one made first.
  const bool selfFirst =
      info.listens && (!o.listens || std::tie(info.end.serial, info.end.order) <
                                         std::tie(o.end.serial, o.end.order));
  const btCollisionObject& first = selfFirst ? self : other;
  const btCollisionObject& second = selfFirst ? other : self;
  // Volumes that move with one body are parts of one thing and never meet each other.
  const bool hit = (info.mover == nullptr || info.mover != o.mover) && overlaps(first, second);
  if (std::less<const btCollisionObject*>{}(&self, &other)) {
    candidates_.push_back(Candidate{&self, &other, hit});
  } else {
    candidates_.push_back(Candidate{&other, &self, hit});
  }
}

// The exact test, whenever one of a pair's colliders moved: by the closed forms of overlap.h for the
// volumes' shapes, else by Bullet's own algorithm for the pair, made for this one test.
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
