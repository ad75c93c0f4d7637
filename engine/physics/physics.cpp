#include "engine/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/registry.h"
#include "engine/physics/body.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/bullet/volume_shape.h"
#include "engine/physics/detail/transform_chain.h"
#include "engine/physics/triggers/trigger_pairs.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

// A body's mass is kept above this, so Bullet never takes it for a static one.
constexpr float kMinMass = 1e-3f;

btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool takesPart(const Component& c) {
  const Object& o = c.object();
  return c.enabled() && o.activeInHierarchy() && !o.destroyPending() && !o.isTemplate();
}

int componentIndex(const Object& o, const Component& c) {
  const auto& list = o.components();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == &c) return static_cast<int>(i);
  }
  return static_cast<int>(list.size());
}

// What an object's components say about its volumes' pairs.
struct ObjectTraits {
  bool listens = false;
  bool ownTrigger = false;
};

ObjectTraits traitsOf(const Object& o) {
  ObjectTraits t;
  for (const auto& c : o.components()) {
    if (c->type().hooks & kHookTrigger) t.listens = true;
    if (const auto* v = detail::componentCast<const Volume>(c.get());
        v != nullptr && v->isTrigger()) {
      t.ownTrigger = true;
    }
  }
  return t;
}

// The body a volume moves with: one on its object or on the nearest ancestor that has one.
const Body* owningBody(const Object& object) {
  for (const Object* o = &object; o != nullptr; o = o->parent()) {
    if (const Body* b = o->getComponent<Body>()) return b;
  }
  return nullptr;
}

// The ancestors a volume's object had when its body was found, up to the one bearing it (or
// the root). While they are the same objects and no body came or went, the answer stands:
// it depends only on which of them bear bodies. Deeper chains are looked up every time.
class Ancestry {
 public:
  void take(const Object& object, const Body* body) {
    count_ = 0;
    const Object* bearer = body != nullptr ? &body->object() : nullptr;
    for (const Object* o = &object; o != bearer; o = o->parent()) {
      const Object* up = o->parent();
      if (count_ == kDepth) {
        count_ = -1;
        return;
      }
      up_[static_cast<std::size_t>(count_++)] = up;
      if (up == nullptr) return;
    }
  }
  bool same(const Object& object) const {
    if (count_ < 0) return false;
    const Object* o = &object;
    for (int i = 0; i < count_; ++i) {
      o = o->parent();
      if (o != up_[static_cast<std::size_t>(i)]) return false;
    }
    return true;
  }

 private:
  static constexpr int kDepth = 8;
  std::array<const Object*, kDepth> up_{};
  int count_ = -1;  // -1: nothing taken, or too deep
};

}  // namespace

struct Physics::Impl {
  enum class Place { Out, World, InBody };

  // What the per-step check of an unchanged volume reads comes first, in the first two cache
  // lines of the record; Bullet's collider and shape, large and touched only when the volume
  // moves or changes, last.
  struct alignas(64) VolumeRecord {
    Volume* volume = nullptr;
    Object* object = nullptr;
    Place place = Place::Out;
    int body = -1;
    bool refreshTraits = true;
    // Fields and object state as last applied.
    bool appliedTrigger = false;
    bool appliedStatic = false;  // the object's static flag when the collider joined
    Shape appliedShape = Shape::Box;
    Vec3 appliedSize{0.0f};
    Vec3 appliedCenter{0.0f};
    std::size_t seenComponents = 0;
    bool moverStale = true;  // info.mover is to be looked for again (a body came or went)
    TransformChain chain;
    int order = 0;
    Ancestry ancestry;  // the ancestors info.mover was found among
    ObjectTraits traits;
    Vec3 appliedScale{0.0f};
    Vec3 offset{0.0f};  // the centre in the object's axes, scaled
    ColliderInfo info;
    VolumeShape shape;
    btCollisionObject collider;
  };

  struct BodyRecord {
    Body* body = nullptr;
    Object* object = nullptr;
    std::vector<int> volumes;  // proxies of the object's volumes, in component order
    btCompoundShape compound{false, 0};
    std::unique_ptr<btRigidBody> rigid;
    ColliderInfo info;
    bool dynamic = false;
    bool inWorld = false;
    bool rebuild = true;
    Vec3 centerOfMass{0.0f};  // in the object's axes, scaled
    TransformChain chain;
    std::size_t seenComponents = 0;
    ObjectTraits traits;
    bool refreshTraits = true;
    float appliedMass = -1.0f;
    bool appliedGravity = true;
  };

  explicit Impl(World& w) : world(w) {}
  ~Impl() {
    for (auto& r : volumes) {
      if (r && r->place == Place::World) bullet.remove(r->collider);
    }
    for (auto& b : bodies) {
      if (b && b->inWorld) bullet.remove(*b->rigid);
    }
  }

  template <class R>
  static int allocate(std::vector<std::unique_ptr<R>>& list, std::vector<int>& free) {
    if (!free.empty()) {
      const int id = free.back();
      free.pop_back();
      list[static_cast<std::size_t>(id)] = std::make_unique<R>();
      return id;
    }
    list.push_back(std::make_unique<R>());
    return static_cast<int>(list.size() - 1);
  }

  VolumeRecord* volumeAt(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= volumes.size()) return nullptr;
    return volumes[static_cast<std::size_t>(id)].get();
  }
  BodyRecord* bodyAt(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= bodies.size()) return nullptr;
    return bodies[static_cast<std::size_t>(id)].get();
  }

  static void refresh(ObjectTraits& traits, bool& stale, std::size_t& seen, const Object& o) {
    if (!stale && seen == o.components().size()) return;
    traits = traitsOf(o);
    seen = o.components().size();
    stale = false;
  }

  void link(BodyRecord& b, int volumeId) {
    b.volumes.push_back(volumeId);
    std::sort(b.volumes.begin(), b.volumes.end(),
              [this](int x, int y) { return volumeAt(x)->order < volumeAt(y)->order; });
    b.rebuild = true;
  }

  // The volume stops taking part: out of the world, and its pairs vanish without an exit.
  void leave(VolumeRecord& r, int id) {
    if (r.place == Place::World) bullet.remove(r.collider);
    if (r.place == Place::InBody) {
      BodyRecord& b = *bodyAt(r.body);
      b.compound.removeChildShape(r.shape.get());
      b.rebuild = true;
      // The shape may go with its record before the next step reshapes the body.
      if (b.rigid && b.rigid->getCollisionShape() == r.shape.get()) {
        bullet.setShape(*b.rigid, b.compound);
      }
    }
    r.place = Place::Out;
    r.chain.clear();
    pairs.forget(id);
  }

  void syncBodyState(BodyRecord& b, int id) {
    const bool dynamic = takesPart(*b.body) && !b.body->isKinematic;
    if (dynamic == b.dynamic) return;
    if (!dynamic && b.inWorld) {
      b.body->setVelocity(fromBt(b.rigid->getLinearVelocity()));
      bullet.remove(*b.rigid);
      b.inWorld = false;
      b.body->setSimulated(false);
    }
    b.dynamic = dynamic;
    const auto at = std::lower_bound(dynamicBodies.begin(), dynamicBodies.end(), id);
    if (dynamic) {
      dynamicBodies.insert(at, id);
    } else {
      dynamicBodies.erase(at);
    }
    b.rebuild = true;
    for (const int volume : b.volumes) enqueue(volume);
  }

  // What a step has to do for a volume whose object changed. Same: it can only come out of
  // syncVolume as it went in: it is out and still does not take part, or it is in the world
  // and takes part, its fields, components, static flag and bodies are as they were, and its
  // object did not move. Moved: all that, but its object's world transform may have changed.
  // Other: anything else, for syncVolume to sort out. A change was noted for the volume's
  // object, but it may not be one that concerns the volume (a sibling component switched off,
  // a position set to what it was).
  enum class Check { Same, Moved, Other };
  Check check(const VolumeRecord& r) const {
    const Volume& v = *r.volume;
    // Templates and switched-off volumes (whole areas before they are bought) stay out.
    if (r.place == Place::Out) return takesPart(v) ? Check::Other : Check::Same;
    if (r.place != Place::World || r.refreshTraits || r.moverStale) {
      return Check::Other;
    }
    const Object& o = *r.object;
    if (!takesPart(v) || r.seenComponents != o.components().size()) return Check::Other;
    if (v.isTrigger() != r.appliedTrigger || v.shape() != r.appliedShape ||
        v.size() != r.appliedSize || v.center() != r.appliedCenter ||
        o.isStatic() != r.appliedStatic) {
      return Check::Other;
    }
    if (!v.isTrigger() && r.body >= 0 && bodyAt(r.body)->dynamic) return Check::Other;
    return r.chain.same(o) ? Check::Same : Check::Moved;
  }

  // The collider follows its object to where it is now, resized when the object's scale
  // changed. For a volume in the world whose fields and rules are as they were.
  void follow(VolumeRecord& r) {
    const Volume& v = *r.volume;
    const Object& o = *r.object;
    const Vec3 scale = o.lossyScale();
    if (scale != r.appliedScale) {
      // The same kind of shape, resized in place: the collider stays in the world.
      const ShapeSize size = worldShapeSize(v.shape(), v.size(), scale);
      if (size != r.shape.size()) r.shape.set(size);
      r.appliedScale = scale;
    }
    const Quat q = o.rotation();
    const Vec3 center = o.position() + q * (v.center() * scale);
    r.collider.setWorldTransform(btTransform(toBt(q), toBt(center)));
    r.chain.take(o);
    bullet.moved(r.collider);
  }

  void syncVolume(VolumeRecord& r, int id) {
    Volume& v = *r.volume;
    Object& o = *r.object;
    if (!takesPart(v)) {
      if (r.place != Place::Out) leave(r, id);
      return;
    }
    refresh(r.traits, r.refreshTraits, r.seenComponents, o);
    if (v.isTrigger() != r.appliedTrigger) {
      // A trigger volume appearing or going changes what the object's solid volumes meet.
      for (const auto& c : o.components()) {
        if (auto* other = detail::componentCast<Volume>(c.get()); other != nullptr && other != &v) {
          if (VolumeRecord* sibling = volumeAt(other->proxy())) {
            sibling->refreshTraits = true;
            enqueue(other->proxy());
          }
        }
      }
      if (BodyRecord* b = bodyAt(r.body)) b->refreshTraits = true;
      r.traits = traitsOf(o);
    }
    BodyRecord* body = bodyAt(r.body);
    const bool fieldsChanged = v.shape() != r.appliedShape || v.size() != r.appliedSize ||
                               v.center() != r.appliedCenter || v.isTrigger() != r.appliedTrigger;

    if (body != nullptr && body->dynamic && !v.isTrigger()) {
      if (r.place == Place::World) bullet.remove(r.collider);
      if (r.place != Place::InBody) {
        r.place = Place::InBody;
        r.chain.clear();
        body->rebuild = true;
      }
      if (fieldsChanged || !r.chain.same(o)) {
        const Vec3 scale = o.lossyScale();
        const ShapeSize size = worldShapeSize(v.shape(), v.size(), scale);
        const Vec3 offset = v.center() * scale;
        if (r.shape.empty() || size != r.shape.size() || offset != r.offset) {
          r.shape.set(size);
          r.offset = offset;
          body->rebuild = true;
        }
        remember(r);
      }
      return;
    }
    if (r.place == Place::InBody) {
      body->compound.removeChildShape(r.shape.get());
      body->rebuild = true;
      r.place = Place::Out;
    }

    ColliderInfo next;
    next.end = PairEnd{o.serial(), r.order, id, &o};
    next.isStatic = o.isStatic() && body == nullptr;
    next.trigger = v.isTrigger();
    next.listens = r.traits.listens;
    next.solidsOnly = r.traits.ownTrigger && !v.isTrigger();
    if (r.place == Place::World && !next.sameRules(r.info)) {
      bullet.remove(r.collider);
      r.place = Place::Out;
    }
    const bool moved = r.place == Place::Out || fieldsChanged || !r.chain.same(o);
    // What the volume moves with changes only with its ancestors or with bodies coming and
    // going.
    if (r.moverStale || (moved && !r.ancestry.same(o))) {
      const Body* mover = owningBody(o);
      // Its pairs are looked at again even if it stays where it is.
      if (mover != r.info.mover && r.place == Place::World) bullet.touched(r.collider);
      r.info.mover = mover;
      r.ancestry.take(o, mover);
      r.moverStale = false;
    }
    // Static volumes stay asleep in Bullet; they are pushed again only when code did move or
    // scale them after all (a bought machine's pop scales its static zone), which the cheap
    // chain test sees.
    if (r.place == Place::World && next.isStatic && !moved) return;
    if (moved) {
      const Vec3 scale = o.lossyScale();
      if (r.shape.empty() || fieldsChanged || scale != r.appliedScale) {
        const ShapeSize size = worldShapeSize(v.shape(), v.size(), scale);
        if (size != r.shape.size() || r.shape.empty()) {
          if (r.shape.set(size) && r.place == Place::World) {
            bullet.remove(r.collider);
            r.place = Place::Out;
          }
        }
        r.appliedScale = scale;
      }
      const Quat q = o.rotation();
      const Vec3 center = o.position() + q * (v.center() * scale);
      r.collider.setWorldTransform(btTransform(toBt(q), toBt(center)));
      remember(r);
      if (r.place == Place::World) bullet.moved(r.collider);
    }
    if (r.place == Place::Out) {
      next.mover = r.info.mover;
      r.info = next;
      r.appliedStatic = o.isStatic();
      r.collider.setCollisionShape(r.shape.get());
      int flags = next.isStatic ? btCollisionObject::CF_STATIC_OBJECT
                                : btCollisionObject::CF_KINEMATIC_OBJECT;
      if (next.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      r.collider.setCollisionFlags(flags);
      bullet.add(r.collider, r.info);
      r.place = Place::World;
    }
  }

  static void remember(VolumeRecord& r) {
    r.appliedShape = r.volume->shape();
    r.appliedSize = r.volume->size();
    r.appliedCenter = r.volume->center();
    r.appliedTrigger = r.volume->isTrigger();
    r.chain.take(*r.object);
  }

  void rebuildCompound(BodyRecord& b) {
    while (b.compound.getNumChildShapes() > 0) {
      b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    }
    int representative = -1;
    int parts = 0;
    Vec3 sum(0.0f);
    for (const int id : b.volumes) {
      const VolumeRecord& r = *volumeAt(id);
      if (r.place != Place::InBody) continue;
      if (representative < 0) representative = id;
      sum += r.offset;
      ++parts;
    }
    b.centerOfMass = parts > 0 ? sum / static_cast<float>(parts) : Vec3(0.0f);
    for (const int id : b.volumes) {
      VolumeRecord& r = *volumeAt(id);
      if (r.place != Place::InBody) continue;
      btTransform local;
      local.setIdentity();
      local.setOrigin(toBt(r.offset - b.centerOfMass));
      b.compound.addChildShape(local, r.shape.get());
    }
    const VolumeRecord* rep = volumeAt(representative);
    b.info.end =
        PairEnd{b.object->serial(), rep != nullptr ? rep->order : 0, representative, b.object};
    b.info.mover = owningBody(*b.object);
    b.appliedMass = -1.0f;
    b.rebuild = false;
  }

  // A body of one solid volume collides as that volume's shape: its compound holds the one
  // shape at the centre of mass, exactly where the body is, and would only add a level to
  // every contact test. The compound still gives the mass its inertia.
  static btCollisionShape* collisionShapeOf(BodyRecord& b) {
    if (b.compound.getNumChildShapes() == 1) return b.compound.getChildShape(0);
    return &b.compound;
  }

  void applyBodySettings(BodyRecord& b, float dt) {
    const Body& body = *b.body;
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
        rigid.setGravity(toBt(bullet.gravity()));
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

  void pushBodyTransform(BodyRecord& b) {
    const Quat q = b.object->rotation();
    const btTransform t(toBt(q), toBt(b.object->position() + q * b.centerOfMass));
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    b.chain.take(*b.object);
  }

  void syncBody(BodyRecord& b, float dt) {
    if (!b.dynamic) return;
    refresh(b.traits, b.refreshTraits, b.seenComponents, *b.object);
    ColliderInfo next = b.info;
    next.dynamic = true;
    next.listens = b.traits.listens;
    next.solidsOnly = b.traits.ownTrigger;
    // A new compound, or new pairing rules, take the body out and back in: its pairs and
    // collision algorithms start afresh, its velocity carries on.
    const bool reshape = b.rebuild || !next.sameRules(b.info);
    if (reshape) {
      if (b.inWorld) bullet.remove(*b.rigid);
      b.info = next;
      rebuildCompound(b);
    }
    if (!b.rigid) {
      const btRigidBody::btRigidBodyConstructionInfo ci(std::max(b.body->mass, kMinMass), nullptr,
                                                        &b.compound);
      b.rigid = std::make_unique<btRigidBody>(ci);
    }
    // Out of the world while it is reshaped, so no pair keeps an algorithm for the old shape.
    if (reshape) b.rigid->setCollisionShape(collisionShapeOf(b));
    applyBodySettings(b, dt);
    if (!b.inWorld) {
      b.rigid->setLinearVelocity(toBt(b.body->velocity()));
      pushBodyTransform(b);
      bullet.add(*b.rigid, b.info);
      b.inWorld = true;
      b.body->setSimulated(true);
    } else if (reshape) {
      pushBodyTransform(b);
      bullet.add(*b.rigid, b.info);
    } else if (!b.chain.same(*b.object)) {
      pushBodyTransform(b);
    }
  }

  void writeBack(BodyRecord& b) {
    if (!b.inWorld) return;
    const btTransform& t = b.rigid->getWorldTransform();
    const Quat q = glm::normalize(fromBt(t.getRotation()));
    b.object->setPosition(fromBt(t.getOrigin()) - q * b.centerOfMass);
    b.object->setRotation(q);
    b.chain.take(*b.object);
  }

  // A report goes out only while both volumes still take part: a report before it may have
  // switched one off, deactivated or destroyed its object.
  bool stillTakesPart(const PairEnd& end) const {
    const VolumeRecord* r = volumeAt(end.volume);
    return r != nullptr && r->object == end.object && takesPart(*r->volume);
  }

  void dispatch(const std::vector<TriggerReport>& list) {
    // Most pairs have one side that listens; the other is not called at all. Objects live
    // until the frame ends, so the side's hooks are asked first, and whether both volumes
    // still take part only for a report that would go out.
    const auto report = [&](const PairEnd& self, const PairEnd& other, World::Contact contact) {
      if (!(self.object->triggerHooks() & World::hookOf(contact))) return;
      if (!stillTakesPart(self) || !stillTakesPart(other)) return;
      world.reportTrigger(*self.object, *other.object, contact);
    };
    // The list stays as it is until the next step's finishStep, whatever the reports do.
    for (const TriggerReport& r : list) {
      report(r.first, r.second, r.contact);
      report(r.second, r.first, r.contact);
    }
  }

  // The volume is looked at in the coming step; marked while a step walks the list, in the
  // next one. (What a sync marks is a sibling on the same object, whose change put all of
  // the object's volumes in the list already: a later one is still in it.)
  void enqueue(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= queued.size() || queued[id] != 0) return;
    queued[static_cast<std::size_t>(id)] = 1;
    (walking ? next : queue).push_back(id);
  }

  // Physics tags each object that bears volumes with its place in volumesOfTag (plus one),
  // so that a changed object names its volumes without a look at its components. Past the
  // last tag an object is watched untagged, and its components are searched.
  static constexpr std::uint16_t kUntagged = UINT16_MAX;

  void tagVolume(Object& o, int id) {
    std::uint16_t tag = o.watchTag();
    if (tag == 0) {
      if (!freeTags.empty()) {
        tag = freeTags.back();
        freeTags.pop_back();
      } else if (volumesOfTag.size() + 1 < kUntagged) {
        volumesOfTag.emplace_back();
        tag = static_cast<std::uint16_t>(volumesOfTag.size());
      } else {
        tag = kUntagged;
      }
      o.watch(tag);
    }
    if (tag == kUntagged) return;
    TagVolumes& t = volumesOfTag[tag - 1u];
    if (t.first < 0) {
      t.first = id;
      return;
    }
    if (t.more < 0) {
      if (freeMore.empty()) {
        t.more = static_cast<int>(moreVolumes.size());
        moreVolumes.emplace_back();
      } else {
        t.more = freeMore.back();
        freeMore.pop_back();
      }
    }
    moreVolumes[static_cast<std::size_t>(t.more)].push_back(id);
  }

  void untagVolume(Object& o, int id) {
    const std::uint16_t tag = o.watchTag();
    if (tag == 0 || tag == kUntagged) return;
    TagVolumes& t = volumesOfTag[tag - 1u];
    if (t.more >= 0) {
      std::vector<int>& more = moreVolumes[static_cast<std::size_t>(t.more)];
      if (t.first == id) {
        t.first = more.back();
        more.pop_back();
      } else {
        std::erase(more, id);
      }
      if (more.empty()) {
        freeMore.push_back(t.more);
        t.more = -1;
      }
      return;
    }
    if (t.first != id) return;
    t.first = -1;
    freeTags.push_back(tag);
    o.watch(0);
  }

  // Every change that may concern a volume comes to physics: its object's changes through
  // the world's list of touched objects, bodies coming and going through moversChanged, and
  // the rest from physics itself. Only the volumes so named are looked at, in the order of
  // their proxies, so a step costs what changed, not what exists.
  void takeChanges() {
    world.takeTouched([this](Object& o) {
      const std::uint16_t tag = o.watchTag();
      if (tag != kUntagged) {
        if (tag != 0) {
          const TagVolumes& t = volumesOfTag[tag - 1u];
          enqueue(t.first);
          if (t.more >= 0) {
            for (const int id : moreVolumes[static_cast<std::size_t>(t.more)]) enqueue(id);
          }
        }
        return;
      }
      for (const auto& c : o.components()) {
        if (const auto* v = detail::componentCast<Volume>(c.get())) enqueue(v->proxy());
      }
    });
  }

  // A body came to `top` or left it: the volumes of its tree (its own and its descendants')
  // look for what they move with again. No other volume can move with that body: a volume
  // moves with the body on its own object or on its nearest ancestor bearing one, and a volume
  // that changes ancestors looks again anyway.
  void moversChanged(const Object& top) {
    for (const auto& c : top.components()) {
      if (const auto* v = detail::componentCast<Volume>(c.get())) {
        if (VolumeRecord* r = volumeAt(v->proxy()); r != nullptr && r->volume == v) {
          r->moverStale = true;
          enqueue(v->proxy());
        }
      }
    }
    for (const Object* child : top.children()) moversChanged(*child);
  }

  void walkVolumes() {
    std::sort(queue.begin(), queue.end());
    walking = true;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const int id = queue[i];
      queued[static_cast<std::size_t>(id)] = 0;
      VolumeRecord* r = volumeAt(id);
      if (r == nullptr) continue;  // gone (a proxy given out again is looked at as it is now)
      switch (check(*r)) {
        case Check::Same: break;
        case Check::Moved:
          // What it moves with is looked for again only under new ancestors.
          if (r->ancestry.same(*r->object)) {
            follow(*r);
            break;
          }
          [[fallthrough]];
        case Check::Other: syncVolume(*r, id); break;
      }
    }
    walking = false;
    queue.swap(next);
    next.clear();
  }

  void step(float dt) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (bodies[i]) syncBodyState(*bodies[i], static_cast<int>(i));
    }
    takeChanges();
    walkVolumes();
    for (const int id : dynamicBodies) syncBody(*bodyAt(id), dt);
    pairs.beginStep();
    bullet.step(dt, pairs);
    for (const int id : dynamicBodies) writeBack(*bodyAt(id));
    dispatch(pairs.finishStep());
  }

  World& world;
  BulletWorld bullet;
  TriggerPairs pairs;
  std::vector<std::unique_ptr<VolumeRecord>> volumes;
  std::vector<int> freeVolumes;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<int> freeBodies;
  // What a tag names: the object's first volume, and any further ones in a list of their own
  // (most objects bear one volume, so the table stays small and dense).
  struct TagVolumes {
    int first = -1;
    int more = -1;  // the list in moreVolumes, or -1
  };
  std::vector<TagVolumes> volumesOfTag;  // by tag - 1
  std::vector<std::uint16_t> freeTags;
  std::vector<std::vector<int>> moreVolumes;
  std::vector<int> freeMore;
  // The dynamic ones among them, the only ones physics moves, in the order of their proxies.
  std::vector<int> dynamicBodies;
  std::vector<int> queue;            // volumes the next step looks at
  std::vector<std::uint8_t> queued;  // by volume proxy: 1 while in queue or next
  std::vector<int> next;             // marked while a walk is under way: for the next step
  bool walking = false;
};

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {}

// Bodies and volumes that outlive the service forget their proxies, so that they never reach
// for it again.
Physics::~Physics() {
  for (const auto& b : impl_->bodies) {
    if (b) {
      b->body->setProxy(-1);
      b->body->setSimulated(false);
    }
  }
  for (const auto& r : impl_->volumes) {
    if (r) r->volume->setProxy(-1);
  }
}

void Physics::fixedStep(float dt) { impl_->step(dt); }

int Physics::addVolume(Volume& volume) {
  Impl& m = *impl_;
  const int id = Impl::allocate(m.volumes, m.freeVolumes);
  Impl::VolumeRecord& r = *m.volumeAt(id);
  r.volume = &volume;
  r.object = &volume.object();
  r.order = componentIndex(*r.object, volume);
  m.tagVolume(*r.object, id);
  if (m.queued.size() < m.volumes.size()) m.queued.resize(m.volumes.size(), 0);
  m.enqueue(id);
  for (const auto& c : r.object->components()) {
    if (const auto* body = detail::componentCast<const Body>(c.get())) {
      if (Impl::BodyRecord* b = m.bodyAt(body->proxy())) {
        r.body = body->proxy();
        m.link(*b, id);
        break;
      }
    }
  }
  return id;
}

void Physics::removeVolume(Volume& volume) {
  Impl& m = *impl_;
  const int id = volume.proxy();
  Impl::VolumeRecord* r = m.volumeAt(id);
  if (r == nullptr || r->volume != &volume) return;
  m.leave(*r, id);
  m.untagVolume(*r->object, id);
  if (Impl::BodyRecord* b = m.bodyAt(r->body)) {
    std::erase(b->volumes, id);
    b->rebuild = true;
  }
  m.volumes[static_cast<std::size_t>(id)].reset();
  m.freeVolumes.push_back(id);
  volume.setProxy(-1);
}

int Physics::addBody(Body& body) {
  Impl& m = *impl_;
  m.moversChanged(body.object());
  const int id = Impl::allocate(m.bodies, m.freeBodies);
  Impl::BodyRecord& b = *m.bodyAt(id);
  b.body = &body;
  b.object = &body.object();
  for (const auto& c : b.object->components()) {
    if (const auto* v = detail::componentCast<const Volume>(c.get())) {
      if (Impl::VolumeRecord* r = m.volumeAt(v->proxy())) {
        r->body = id;
        m.link(b, v->proxy());
      }
    }
  }
  return id;
}

void Physics::removeBody(Body& body) {
  Impl& m = *impl_;
  const int id = body.proxy();
  Impl::BodyRecord* b = m.bodyAt(id);
  if (b == nullptr || b->body != &body) return;
  m.moversChanged(body.object());
  if (b->inWorld) m.bullet.remove(*b->rigid);
  for (const int v : b->volumes) {
    Impl::VolumeRecord& r = *m.volumeAt(v);
    r.body = -1;
    if (r.place == Impl::Place::InBody) {
      r.place = Impl::Place::Out;
      r.chain.clear();
    }
  }
  std::erase(m.dynamicBodies, id);
  m.bodies[static_cast<std::size_t>(id)].reset();
  m.freeBodies.push_back(id);
  body.setSimulated(false);
  body.setProxy(-1);
}

std::optional<Vec3> Physics::simulatedVelocity(int bodyProxy) const {
  const Impl::BodyRecord* b = impl_->bodyAt(bodyProxy);
  if (b == nullptr || !b->inWorld) return std::nullopt;
  return fromBt(b->rigid->getLinearVelocity());
}

void Physics::setSimulatedVelocity(int bodyProxy, const Vec3& velocity) {
  Impl::BodyRecord* b = impl_->bodyAt(bodyProxy);
  if (b == nullptr || !b->inWorld) return;
  b->rigid->setLinearVelocity(toBt(velocity));
}

Vec3 Physics::gravity() const { return impl_->bullet.gravity(); }

void Physics::setGravity(const Vec3& gravity) { impl_->bullet.setGravity(gravity); }

std::size_t Physics::candidatePairCount() const { return impl_->bullet.pairCount(); }

std::size_t Physics::overlapCount() const { return impl_->pairs.overlapCount(); }

Physics& World::physics() { return service<Physics>(); }

}  // namespace engine
