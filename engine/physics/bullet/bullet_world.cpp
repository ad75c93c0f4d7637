#include "engine/physics/bullet/bullet_world.h"

namespace engine {
namespace {

const ColliderInfo& infoOf(const btBroadphaseProxy* proxy) {
  const auto* collider = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<const ColliderInfo*>(collider->getUserPointer());
}

}  // namespace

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

// A solid collider that Bullet never moves joins its broadphase only, not its list of
// collision objects: every step walks that list (kinematic states, islands) for what only the
// bodies it integrates need. Its island tag and companion stay -1, as Bullet sets them for
// static and kinematic objects; its contacts come through the broadphase's pairs.
void BulletWorld::add(btCollisionObject& collider, const btVector3& lo, const btVector3& hi) {
  collider.setBroadphaseHandle(broadphase_->createProxy(
      lo, hi, collider.getCollisionShape()->getShapeType(), &collider,
      btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, dispatcher_.get()));
  collider.forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::add(btRigidBody& body) {
  world_->addRigidBody(&body);
  body.forceActivationState(DISABLE_DEACTIVATION);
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
}

void BulletWorld::setShape(btRigidBody& body, btCollisionShape& shape) {
  if (body.getCollisionShape() == &shape) return;
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
    world_->getPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
  }
  body.setCollisionShape(&shape);
}

std::size_t BulletWorld::pairCount() const {
  return static_cast<std::size_t>(world_->getPairCache()->getNumOverlappingPairs());
}

// The algorithm is made for this one test, on emptied manifolds.
bool BulletWorld::overlapsByAlgorithm(const btCollisionObject& a, const btCollisionObject& b) {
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
