#include "engine/physics/bullet_world.h"

#include "engine/physics/body.h"
#include "engine/physics/overlap.h"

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
  leaveTriggers(*static_cast<ColliderInfo*>(collider.getUserPointer()));
}

// A collider joins the trigger grid when some pair of it can report: a solid volume that
// meets only solids, or a volume that never reports, stays out.
void BulletWorld::joinTriggers(btCollisionObject& collider, ColliderInfo& info) {
  // An info copied from one that was in the world brings its old places along.
  info.triggerBox = -1;
  info.listenerSlot = -1;
  info.dynamicSlot = -1;
  info.pose = ++poses_;
  if (info.end.volume < 0 || (!info.trigger && info.solidsOnly)) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  info.triggerBox = gridOf(info).add(toVec(lo), toVec(hi), &collider);
  if (info.listens) {
    info.listenerSlot = static_cast<int>(listeners_.size());
    listeners_.push_back(Listener{&collider, toVec(lo), toVec(hi)});
  }
}

void BulletWorld::leaveTriggers(ColliderInfo& info) {
  if (info.triggerBox < 0) return;
  gridOf(info).remove(info.triggerBox);
  info.triggerBox = -1;
  // Swap the last into the gap, so the lists stay dense.
  const auto drop = [](auto& list, int& slot, int ColliderInfo::*field, auto colliderOf) {
    if (slot < 0) return;
    list[static_cast<std::size_t>(slot)] = list.back();
    static_cast<ColliderInfo*>(colliderOf(list.back())->getUserPointer())->*field = slot;
    list.pop_back();
    slot = -1;
  };
  drop(listeners_, info.listenerSlot, &ColliderInfo::listenerSlot,
       [](const Listener& l) { return l.collider; });
  drop(dynamics_, info.dynamicSlot, &ColliderInfo::dynamicSlot,
       [](btCollisionObject* c) { return c; });
}

// A collider that moves a little each step would otherwise be taken out of Bullet's tree and
// matched against the others on every step. Its broadphase box is kept larger than the
// collider by a margin and renewed only once the collider leaves it (the trigger grid does the
// same); the exact tests decide, so only more candidates come of it.
void BulletWorld::moved(btCollisionObject& collider) {
  ColliderInfo& info = *static_cast<ColliderInfo*>(collider.getUserPointer());
  info.pose = ++poses_;
  btBroadphaseProxy* proxy = collider.getBroadphaseHandle();
  if (proxy == nullptr && info.triggerBox < 0) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
  if (info.triggerBox >= 0) {
    gridOf(info).move(info.triggerBox, toVec(lo), toVec(hi));
    if (info.listenerSlot >= 0) {
      Listener& l = listeners_[static_cast<std::size_t>(info.listenerSlot)];
      l.lo = toVec(lo);
      l.hi = toVec(hi);
    }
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
         triggerCandidates_;
}

// Each listener asks the grid for what meets its bounds. A pair of two listeners is met by
// both; the one listed first takes it.
void BulletWorld::findTriggerPairs() {
  if (memo_.size() < 4 * triggerCandidates_) {
    std::size_t size = memo_.size();
    while (size < 4 * triggerCandidates_) size *= 2;
    memo_.assign(size, Memo{});
  }
  triggerCandidates_ = 0;
  btVector3 lo;
  btVector3 hi;
  // Bullet moves dynamic bodies itself; their bounds follow them here, from where the step
  // starts.
  for (const btCollisionObject* body : dynamics_) {
    body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
    auto& info = *static_cast<ColliderInfo*>(body->getUserPointer());
    info.pose = ++poses_;
    gridOf(info).move(info.triggerBox, toVec(lo), toVec(hi));
    if (info.listenerSlot >= 0) {
      Listener& l = listeners_[static_cast<std::size_t>(info.listenerSlot)];
      l.lo = toVec(lo);
      l.hi = toVec(hi);
    }
  }
  for (const Listener& listener : listeners_) {
    const auto& info = *static_cast<const ColliderInfo*>(listener.collider->getUserPointer());
    const auto visit = [&](void* other) {
      meet(*listener.collider, info, *static_cast<const btCollisionObject*>(other));
    };
    movingGrid_.query(listener.lo, listener.hi, visit);
    if (!info.isStatic) staticGrid_.query(listener.lo, listener.hi, visit);
  }
}

void BulletWorld::meet(const btCollisionObject& listener, const ColliderInfo& info,
                       const btCollisionObject& other) {
  if (&other == &listener) return;
  const auto& o = *static_cast<const ColliderInfo*>(other.getUserPointer());
  if (o.listens && o.listenerSlot < info.listenerSlot) return;
  if ((!info.trigger && !o.trigger) || !mayPair(info, o)) return;
  ++triggerCandidates_;
  // Volumes that move with one body are parts of one thing and never meet each other.
  if (info.mover != nullptr && info.mover == o.mover) return;
  Memo& m = memo_[memoSlot(&listener, &other)];
  if (m.a != &listener || m.b != &other || m.poseA != info.pose || m.poseB != o.pose) {
    m = Memo{&listener, &other, info.pose, o.pose, overlaps(listener, other)};
  }
  if (m.hit) pairs_->overlap(info.end, o.end);
}

std::size_t BulletWorld::memoSlot(const void* a, const void* b) const {
  const auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a));
  const auto y = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
  const std::uint64_t h = (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full);
  return static_cast<std::size_t>(h >> 32) & (memo_.size() - 1);
}

// The exact test, whenever a pair's colliders moved: by the closed forms of overlap.h for the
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
