// PhysicsBackend with Bullet: each volume handle stands for a shape and a collision object,
// each body handle for a compound shape and a rigid body, all kept here.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/body.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/bullet/overlap.h"
#include "engine/physics/bullet/volume_shape.h"
#include "engine/physics/detail/backend.h"
#include "engine/physics/detail/collider_info.h"

namespace engine {
namespace {

// A body's mass is kept above this, so Bullet never takes it for a static one.
constexpr float kMinMass = 1e-3f;

btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

void boundsOf(const btCollisionObject& object, btVector3& lo, btVector3& hi, Bounds& bounds) {
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  bounds.lo = fromBt(lo);
  bounds.hi = fromBt(hi);
}

// A new one in a freed place of the list, or at its end.
template <class T>
T* allocate(std::vector<std::unique_ptr<T>>& list, std::vector<int>& free) {
  int slot = static_cast<int>(list.size());
  if (!free.empty()) {
    slot = free.back();
    free.pop_back();
  } else {
    list.emplace_back();
  }
  auto& place = list[static_cast<std::size_t>(slot)];
  place = std::make_unique<T>();
  place->slot = slot;
  return place.get();
}

template <class T>
void release(std::vector<std::unique_ptr<T>>& list, std::vector<int>& free, T* t) {
  const int slot = t->slot;
  list[static_cast<std::size_t>(slot)].reset();
  free.push_back(slot);
}

}  // namespace

// A volume's shape and the collision object it is while not part of a body.
struct BackendVolume {
  VolumeShape shape;
  btCollisionObject object;
  int slot = -1;  // its place in PhysicsBackend::State::volumes
};

// A body's compound of its solid volumes, and the rigid body made at its first step, in place:
// the game asks the player's body for its velocity several times a step.
struct BackendBody {
  btCompoundShape compound{false, 0};
  std::optional<btRigidBody> rigid;
  // The settings as last given to the rigid body; a mass below zero is yet to be given.
  float appliedMass = -1.0f;
  bool appliedGravity = true;
  int slot = -1;  // its place in PhysicsBackend::State::bodies
};

struct PhysicsBackend::State {
  ~State() {
    // Out of the world first, while it can still clean up their pairs.
    for (const auto& v : volumes) {
      if (v) world.remove(v->object);
    }
    for (const auto& b : bodies) {
      if (b && b->rigid) world.remove(*b->rigid);
    }
  }

  static const btCollisionObject& objectOf(ColliderHandle c) {
    return c.body != nullptr ? *c.body->rigid : c.volume->object;
  }

  // A body of one solid volume collides as that volume's shape: its compound holds the one
  // shape at the centre of mass, exactly where the body is, and would only add a level to
  // every contact test. The compound still gives the mass its inertia.
  static btCollisionShape* collisionShapeOf(BackendBody& b) {
    if (b.compound.getNumChildShapes() == 1) return b.compound.getChildShape(0);
    return &b.compound;
  }

  void applySettings(BackendBody& b, const Body& body, float dt) {
    btRigidBody& rigid = *b.rigid;
    const float mass = std::max(body.mass, kMinMass);
    if (mass != b.appliedMass) {
      btVector3 inertia(0.0f, 0.0f, 0.0f);
      if (b.compound.getNumChildShapes() > 0) b.compound.calculateLocalInertia(mass, inertia);
      rigid.setMassProps(mass, inertia);
      rigid.updateInertiaTensor();
      b.appliedMass = mass;
    }
    if (body.useGravity != b.appliedGravity) {
      b.appliedGravity = body.useGravity;
      const int flags = rigid.getFlags();
      if (body.useGravity) {
        rigid.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(world.gravity());
      } else {
        rigid.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
      }
    }
    rigid.setAngularFactor(btVector3(body.freezeRotationX ? 0.0f : 1.0f,
                                     body.freezeRotationY ? 0.0f : 1.0f,
                                     body.freezeRotationZ ? 0.0f : 1.0f));
    // A body that cannot turn has no spin for the gyroscopic term to act on; the solver
    // would still work it out on every step.
    const bool turns = !(body.freezeRotationX && body.freezeRotationY && body.freezeRotationZ);
    rigid.setFlags(turns ? rigid.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                         : rigid.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // Drag slows as v / (1 + drag * dt) per step; Bullet scales by (1 - damping)^dt.
    const float damping =
        body.drag > 0.0f ? 1.0f - std::pow(1.0f + body.drag * dt, -1.0f / dt) : 0.0f;
    rigid.setDamping(std::clamp(damping, 0.0f, 1.0f), 0.0f);
  }

  BulletWorld world;
  // What the handles point at, owned here.
  std::vector<std::unique_ptr<BackendVolume>> volumes;
  std::vector<int> freeVolumes;
  std::vector<std::unique_ptr<BackendBody>> bodies;
  std::vector<int> freeBodies;
};

PhysicsBackend::PhysicsBackend() : state_(std::make_unique<State>()) {}
PhysicsBackend::~PhysicsBackend() = default;

VolumeHandle PhysicsBackend::addVolume() {
  return VolumeHandle{allocate(state_->volumes, state_->freeVolumes)};
}

void PhysicsBackend::removeVolume(VolumeHandle volume) {
  release(state_->volumes, state_->freeVolumes, volume.objects);
}

bool PhysicsBackend::setShape(VolumeHandle volume, const ShapeSize& size) {
  return volume.objects->shape.set(size);
}

void PhysicsBackend::setPose(VolumeHandle volume, const Pose& pose) {
  volume.objects->object.setWorldTransform(btTransform(toBt(pose.rotation), toBt(pose.center)));
}

void PhysicsBackend::join(VolumeHandle volume, ColliderInfo& info) {
  btCollisionObject& object = volume.objects->object;
  object.setCollisionShape(volume.objects->shape.get());
  int flags =
      info.isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (info.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  object.setUserPointer(&info);
  btVector3 lo;
  btVector3 hi;
  boundsOf(object, lo, hi, info.bounds);
  if (!info.trigger) state_->world.add(object, lo, hi);
}

void PhysicsBackend::leave(VolumeHandle volume) { state_->world.remove(volume.objects->object); }

void PhysicsBackend::move(VolumeHandle volume, const Pose& pose, Bounds& bounds) {
  btCollisionObject& object = volume.objects->object;
  object.setWorldTransform(btTransform(toBt(pose.rotation), toBt(pose.center)));
  btVector3 lo;
  btVector3 hi;
  boundsOf(object, lo, hi, bounds);
  state_->world.moved(object, lo, hi);
}

BodyHandle PhysicsBackend::addBody() {
  return BodyHandle{allocate(state_->bodies, state_->freeBodies)};
}

void PhysicsBackend::removeBody(BodyHandle body) {
  release(state_->bodies, state_->freeBodies, body.objects);
}

void PhysicsBackend::clearParts(BodyHandle body) {
  BackendBody& b = *body.objects;
  while (b.compound.getNumChildShapes() > 0) {
    b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  }
  // The inertia comes from the parts: the mass is given again.
  b.appliedMass = -1.0f;
}

void PhysicsBackend::addPart(BodyHandle body, VolumeHandle volume, const Vec3& offset) {
  btTransform local;
  local.setIdentity();
  local.setOrigin(toBt(offset));
  body.objects->compound.addChildShape(local, volume.objects->shape.get());
}

void PhysicsBackend::removePart(BodyHandle body, VolumeHandle volume) {
  BackendBody& b = *body.objects;
  btCollisionShape* shape = volume.objects->shape.get();
  b.compound.removeChildShape(shape);
  // The shape may go with its volume before the body is given its parts again.
  if (b.rigid && b.rigid->getCollisionShape() == shape)
    state_->world.setShape(*b.rigid, b.compound);
}

void PhysicsBackend::prepare(BodyHandle body, const Body& settings, bool reshaped, float dt) {
  BackendBody& b = *body.objects;
  if (!b.rigid) {
    const btRigidBody::btRigidBodyConstructionInfo ci(std::max(settings.mass, kMinMass), nullptr,
                                                      &b.compound);
    b.rigid.emplace(ci);
  }
  if (reshaped) b.rigid->setCollisionShape(State::collisionShapeOf(b));
  state_->applySettings(b, settings, dt);
}

void PhysicsBackend::join(BodyHandle body, ColliderInfo& info) {
  btRigidBody& rigid = *body.objects->rigid;
  rigid.setUserPointer(&info);
  state_->world.add(rigid);
}

void PhysicsBackend::leave(BodyHandle body) { state_->world.remove(*body.objects->rigid); }

void PhysicsBackend::setPose(BodyHandle body, const Pose& pose) {
  btRigidBody& rigid = *body.objects->rigid;
  const btTransform t(toBt(pose.rotation), toBt(pose.center));
  rigid.setWorldTransform(t);
  rigid.setInterpolationWorldTransform(t);
}

Pose PhysicsBackend::pose(BodyHandle body) const {
  const btTransform& t = body.objects->rigid->getWorldTransform();
  return Pose{fromBt(t.getOrigin()), glm::normalize(fromBt(t.getRotation()))};
}

Vec3 PhysicsBackend::velocity(BodyHandle body) const {
  return fromBt(body.objects->rigid->getLinearVelocity());
}

void PhysicsBackend::setVelocity(BodyHandle body, const Vec3& velocity) {
  body.objects->rigid->setLinearVelocity(toBt(velocity));
}

void PhysicsBackend::bounds(ColliderHandle collider, Bounds& bounds) const {
  btVector3 lo;
  btVector3 hi;
  boundsOf(State::objectOf(collider), lo, hi, bounds);
}

// By the closed forms of overlap.h for the volumes' shapes, else by Bullet's own algorithm.
bool PhysicsBackend::overlaps(ColliderHandle a, ColliderHandle b) {
  const btCollisionObject& x = State::objectOf(a);
  const btCollisionObject& y = State::objectOf(b);
  if (const std::optional<bool> hit =
          shapesOverlap(*x.getCollisionShape(), x.getWorldTransform(), *y.getCollisionShape(),
                        y.getWorldTransform())) {
    return *hit;
  }
  return state_->world.overlapsByAlgorithm(x, y);
}

void PhysicsBackend::step(float dt) { state_->world.step(dt); }

Vec3 PhysicsBackend::gravity() const { return fromBt(state_->world.gravity()); }

void PhysicsBackend::setGravity(const Vec3& gravity) { state_->world.setGravity(toBt(gravity)); }

std::size_t PhysicsBackend::solidPairCount() const { return state_->world.pairCount(); }

}  // namespace engine
