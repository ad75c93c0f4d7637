#include "engine/physics/bullet_world.h"

#include "engine/physics/body.h"
#include "engine/physics/overlap.h"

namespace engine {
namespace {

// How far a static or kinematic collider may move before its broadphase box is renewed.
constexpr btScalar kBroadphaseMargin = 0.25f;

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

class BulletWorld::Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, BulletWorld* owner)
      : btCollisionDispatcher(config), owner_(owner) {}
  BulletWorld& owner() const { return *owner_; }

  // Bullet skips pairs of sleeping colliders, and some algorithms keep no manifold for them;
  // resting kinematic and static volumes sleep, yet their trigger pairs must be tested.
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    const auto* ia = static_cast<const ColliderInfo*>(a->getUserPointer());
    const auto* ib = static_cast<const ColliderInfo*>(b->getUserPointer());
    if (ia != nullptr && ib != nullptr && (ia->trigger || ib->trigger)) return true;
    return btCollisionDispatcher::needsCollision(a, b);
  }

 private:
  BulletWorld* owner_;
};

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), this)),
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
  dispatcher_->setNearCallback(&BulletWorld::nearCallback);
}

BulletWorld::~BulletWorld() {
  // Whatever the owner left in the world goes first, while the world can still clean up.
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
  }
}

void BulletWorld::add(btCollisionObject& collider, ColliderInfo& info) {
  collider.setUserPointer(&info);
  world_->addCollisionObject(&collider, btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
  collider.forceActivationState(ISLAND_SLEEPING);
  moved(collider);
}

void BulletWorld::add(btRigidBody& body, ColliderInfo& info) {
  body.setUserPointer(&info);
  world_->addRigidBody(&body);
  body.forceActivationState(DISABLE_DEACTIVATION);
}

void BulletWorld::remove(btCollisionObject& collider) { world_->removeCollisionObject(&collider); }

// A collider that moves a little each step would otherwise be taken out of the broadphase
// tree and matched against every other collider on every step. Its broadphase box is kept
// larger than the collider by a margin and renewed only once the collider leaves it; trigger
// pairs are then told apart by the exact test, so only more candidates come of it.
void BulletWorld::moved(btCollisionObject& collider) {
  btBroadphaseProxy* proxy = collider.getBroadphaseHandle();
  if (proxy == nullptr) return;
  btVector3 lo;
  btVector3 hi;
  collider.getCollisionShape()->getAabb(collider.getWorldTransform(), lo, hi);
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
  world_->stepSimulation(dt, 0);
  pairs_ = nullptr;
}

Vec3 BulletWorld::gravity() const {
  const btVector3 g = world_->getGravity();
  return Vec3(g.x(), g.y(), g.z());
}

void BulletWorld::setGravity(const Vec3& g) { world_->setGravity(btVector3(g.x, g.y, g.z)); }

std::size_t BulletWorld::pairCount() const {
  return static_cast<std::size_t>(world_->getPairCache()->getNumOverlappingPairs());
}

void BulletWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
  if (infoOf(pair.m_pProxy0).trigger || infoOf(pair.m_pProxy1).trigger) {
    static_cast<Dispatcher&>(dispatcher).owner().testTrigger(pair, dispatcher, info);
  } else {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }
}

// Trigger pairs are tested every step whether or not their colliders sleep, so that the
// answer is this step's exact overlap and not a remembered contact: by the closed forms of
// overlap.h for the volumes' shapes, else by Bullet's algorithm on emptied manifolds.
void BulletWorld::testTrigger(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
  const btBroadphaseProxy* p0 = pair.m_pProxy0;
  const btBroadphaseProxy* p1 = pair.m_pProxy1;
  if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) return;
  const ColliderInfo& a = infoOf(p0);
  const ColliderInfo& b = infoOf(p1);
  // Volumes that move with one body are parts of one thing and never meet each other.
  if (a.mover != nullptr && a.mover == b.mover) return;
  const auto* c0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* c1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (const std::optional<bool> hit =
          shapesOverlap(*c0->getCollisionShape(), c0->getWorldTransform(),
                        *c1->getCollisionShape(), c1->getWorldTransform())) {
    if (*hit) pairs_->overlap(a.end, b.end);
    return;
  }
  const btCollisionObjectWrapper w0(nullptr, c0->getCollisionShape(), c0, c0->getWorldTransform(),
                                    -1, -1);
  const btCollisionObjectWrapper w1(nullptr, c1->getCollisionShape(), c1, c1->getWorldTransform(),
                                    -1, -1);
  if (pair.m_algorithm == nullptr) {
    pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (pair.m_algorithm == nullptr) return;
  }
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i) manifolds_[i]->clearManifold();

  btManifoldResult result(&w0, &w1);
  pair.m_algorithm->processCollision(&w0, &w1, info, &result);

  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i) {
    const btPersistentManifold& m = *manifolds_[i];
    for (int k = 0; k < m.getNumContacts(); ++k) {
      if (m.getContactPoint(k).getDistance() < 0.0f) {
        pairs_->overlap(a.end, b.end);
        return;
      }
    }
  }
}

}  // namespace engine
