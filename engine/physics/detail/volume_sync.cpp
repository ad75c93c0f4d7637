// The volumes' part of a physics step: each volume something happened to is checked, and
// brought up to date by the steps of syncVolume.

#include "engine/physics/detail/physics_impl.h"

namespace engine {
namespace {

enum class Check { Same, Moved, Other };

// What a step has to do for a volume whose object changed. Same: it can only come out of
// syncVolume as it went in: it is out and still does not take part, or it is in the world and
// takes part, its fields, components, static flag and bodies are as they were, and its object
// did not move. Moved: all that, but its object's world transform may have changed. Other:
// anything else, for syncVolume to sort out. A change was noted for the volume's object, but
// it may not be one that concerns the volume (a sibling component switched off, a position set
// to what it was).
Check check(const VolumeRecord& r, const RecordList<BodyRecord>& bodies) {
  const Volume& v = *r.volume;
  // Templates and switched-off volumes (whole areas before they are bought) stay out.
  if (r.place == Place::Out) return takesPart(v) ? Check::Other : Check::Same;
  if (r.place != Place::World || r.refreshTraits || r.moverStale) return Check::Other;
  const Object& o = *r.object;
  if (!takesPart(v) || r.seenComponents != o.components().size()) return Check::Other;
  if (v.isTrigger() != r.appliedTrigger || v.shape() != r.appliedShape ||
      v.size() != r.appliedSize || v.center() != r.appliedCenter ||
      o.isStatic() != r.appliedStatic) {
    return Check::Other;
  }
  if (!v.isTrigger() && r.body >= 0 && bodies.at(r.body)->dynamic) return Check::Other;
  return r.chain.same(o) ? Check::Same : Check::Moved;
}

}  // namespace

void Physics::Impl::walkVolumes() {
  queue.walk([this](int id) {
    VolumeRecord* r = volumes.at(id);
    if (r == nullptr) return;  // gone (a proxy given out again is looked at as it is now)
    switch (check(*r, bodies)) {
      case Check::Same: break;
      case Check::Moved:
        // What it moves with is looked for again only under new ancestors.
        if (r->ancestry.same(*r->object)) {
          place(*r, false);
          break;
        }
        [[fallthrough]];
      case Check::Other: syncVolume(*r, id); break;
    }
  });
}

// Leaves, or becomes a part of its object's dynamic body, or takes part as a collider of its
// own: in the world with the rules its object gives it now, where its object has it now.
void Physics::Impl::syncVolume(VolumeRecord& r, int id) {
  const Volume& v = *r.volume;
  const Object& o = *r.object;
  if (!takesPart(v)) {
    if (r.place != Place::Out) leave(r, id);
    return;
  }
  noteTraits(r);
  BodyRecord* body = bodies.at(r.body);
  const bool fieldsChanged = v.shape() != r.appliedShape || v.size() != r.appliedSize ||
                             v.center() != r.appliedCenter || v.isTrigger() != r.appliedTrigger;
  if (body != nullptr && body->dynamic && !v.isTrigger()) {
    syncPart(r, *body, fieldsChanged);
    return;
  }
  if (r.place == Place::InBody) leaveBody(r, *body);
  const ColliderInfo rules = rulesOf(r, id, body);
  if (r.place == Place::World && !rules.sameRules(r.info)) leaveWorld(r);
  const bool moved = r.place == Place::Out || fieldsChanged || !r.chain.same(o);
  findMover(r, moved);
  // Static volumes stay asleep in the backend; they are placed again only when code did move
  // or scale them after all (a bought machine's pop scales its static zone), which the cheap
  // chain test sees.
  if (r.place == Place::World && rules.isStatic && !moved) return;
  if (moved) place(r, fieldsChanged);
  if (r.place == Place::Out) joinWorld(r, rules);
}

// The object's traits as its components have them now. A trigger volume appearing or going
// changes what the object's solid volumes meet, so its siblings and body look again.
void Physics::Impl::noteTraits(VolumeRecord& r) {
  const Volume& v = *r.volume;
  const Object& o = *r.object;
  r.traits.refresh(r.refreshTraits, r.seenComponents, o);
  if (v.isTrigger() == r.appliedTrigger) return;
  for (const auto& c : o.components()) {
    if (auto* other = detail::componentCast<Volume>(c.get()); other != nullptr && other != &v) {
      if (VolumeRecord* sibling = volumes.at(other->proxy())) {
        sibling->refreshTraits = true;
        queue.push(other->proxy());
      }
    }
  }
  if (BodyRecord* b = bodies.at(r.body)) b->refreshTraits = true;
  r.traits = ObjectTraits::of(o);
}

// A solid volume of a dynamic body is a part of the body's compound: it leaves the world, and
// the body is given its parts again when the volume's shape or place on the object changed.
void Physics::Impl::syncPart(VolumeRecord& r, BodyRecord& body, bool fieldsChanged) {
  const Volume& v = *r.volume;
  const Object& o = *r.object;
  if (r.place == Place::World) leaveWorld(r);
  if (r.place != Place::InBody) {
    r.place = Place::InBody;
    r.chain.clear();
    body.rebuild = true;
  }
  if (!fieldsChanged && r.chain.same(o)) return;
  const Vec3 scale = o.lossyScale();
  const ShapeSize size = worldShapeSize(v.shape(), v.size(), scale);
  const Vec3 offset = v.center() * scale;
  if (!r.shaped || size != r.worldSize || offset != r.offset) {
    setShape(r, size);
    r.offset = offset;
    body.rebuild = true;
  }
  r.remember();
}

void Physics::Impl::leaveBody(VolumeRecord& r, BodyRecord& body) {
  backend.removePart(body.handle, r.handle);
  body.rebuild = true;
  r.place = Place::Out;
}

// The pair rules of the volume as a collider of its own, as its object and body have them now.
ColliderInfo Physics::Impl::rulesOf(const VolumeRecord& r, int id, const BodyRecord* body) const {
  const Object& o = *r.object;
  ColliderInfo rules;
  rules.end = PairEnd{o.serial(), r.order, id, r.object};
  rules.isStatic = o.isStatic() && body == nullptr;
  rules.trigger = r.volume->isTrigger();
  rules.listens = r.traits.listens;
  rules.solidsOnly = r.traits.ownTrigger && !r.volume->isTrigger();
  return rules;
}

// What the volume moves with changes only with its ancestors or with bodies coming and going.
// A collider in the world whose mover changed has its pairs tested again even if it stays
// where it is.
void Physics::Impl::findMover(VolumeRecord& r, bool moved) {
  const Object& o = *r.object;
  if (!r.moverStale && (!moved || r.ancestry.same(o))) return;
  const Body* mover = owningBody(o);
  if (mover != r.info.mover && r.place == Place::World) triggers.touched(r.info);
  r.info.mover = mover;
  r.ancestry.take(o, mover != nullptr ? &mover->object() : nullptr);
  r.moverStale = false;
}

// Puts the volume's collider where its object has it, resized first when `reshape` (its fields
// changed) or the object's scale changed: a volume in the world follows its object. A shape of
// another kind takes the collider out of the world, for joinWorld to add it again.
void Physics::Impl::place(VolumeRecord& r, bool reshape) {
  const Volume& v = *r.volume;
  const Object& o = *r.object;
  // The scale first: the other two calls give its stores (the object works it out anew after
  // a move) time to land before it is read back, which otherwise held up every moved volume.
  const Vec3 scale = o.lossyScale();
  const Quat rotation = o.rotation();
  const Vec3 position = o.position();
  if (!r.shaped || reshape || scale != r.appliedScale) {
    const ShapeSize size = worldShapeSize(v.shape(), v.size(), scale);
    if ((!r.shaped || size != r.worldSize) && setShape(r, size) && r.place == Place::World) {
      leaveWorld(r);
    }
    r.appliedScale = scale;
  }
  const Pose pose{position + rotation * (v.center() * scale), rotation};
  r.remember();
  if (r.place != Place::World) {
    backend.setPose(r.handle, pose);
    return;
  }
  backend.move(r.handle, pose, r.info.bounds);
  if (r.info.triggerBox >= 0) triggers.moved(r.info);
}

// Gives the backend the volume's shape; true when it is of another kind than before.
bool Physics::Impl::setShape(VolumeRecord& r, const ShapeSize& size) {
  r.worldSize = size;
  r.shaped = true;
  return backend.setShape(r.handle, size);
}

// The volume's collider, placed and shaped, takes part with `rules`.
void Physics::Impl::joinWorld(VolumeRecord& r, const ColliderInfo& rules) {
  ColliderInfo info = rules;
  info.mover = r.info.mover;
  info.collider = ColliderHandle::of(r.handle);
  r.info = info;
  r.appliedStatic = r.object->isStatic();
  backend.join(r.handle, r.info);
  triggers.join(r.info);
  r.place = Place::World;
}

void Physics::Impl::leaveWorld(VolumeRecord& r) {
  backend.leave(r.handle);
  triggers.leave(r.info);
  r.place = Place::Out;
}

// The volume stops taking part: out of the world or its body, and its pairs vanish without an
// exit.
void Physics::Impl::leave(VolumeRecord& r, int id) {
  if (r.place == Place::World) leaveWorld(r);
  if (r.place == Place::InBody) leaveBody(r, *bodies.at(r.body));
  r.chain.clear();
  pairs.forget(id);
}

}  // namespace engine
