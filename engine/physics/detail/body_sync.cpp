// The bodies' part of a physics step: which bodies are dynamic, their parts and settings
// before the backend steps, and their objects' transforms after.

#include <algorithm>

#include "engine/physics/detail/physics_impl.h"

namespace engine {

// A body is dynamic while it takes part and is not kinematic. One that stops keeps the
// velocity it had; either way its volumes look again at what they are.
void Physics::Impl::syncBodyState(BodyRecord& b, int id) {
  const bool dynamic = takesPart(*b.body) && !b.body->isKinematic;
  if (dynamic == b.dynamic) return;
  if (!dynamic && b.inWorld) {
    b.body->setVelocity(backend.velocity(b.handle));
    leaveWorld(b);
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
  for (const int volume : b.volumes) queue.push(volume);
}

// A dynamic body before the backend steps: given its parts again when they changed, its
// settings, and where its object is when code moved the object since the last step.
void Physics::Impl::syncBody(BodyRecord& b, float dt) {
  if (!b.dynamic) return;
  b.traits.refresh(b.refreshTraits, b.seenComponents, *b.object);
  ColliderInfo next = b.info;
  next.dynamic = true;
  next.listens = b.traits.listens;
  next.solidsOnly = b.traits.ownTrigger;
  // New parts, or new pairing rules, take the body out and back in: its pairs and collision
  // algorithms start afresh, its velocity carries on.
  const bool reshape = b.rebuild || !next.sameRules(b.info);
  if (reshape) {
    if (b.inWorld) leaveWorld(b);
    b.info = next;
    rebuildParts(b);
  }
  // Out of the world while it is reshaped, so no pair keeps an algorithm for the old shape.
  backend.prepare(b.handle, *b.body, reshape, dt);
  if (!b.inWorld) {
    backend.setVelocity(b.handle, b.body->velocity());
    pushPose(b);
    joinWorld(b);
    b.inWorld = true;
    b.body->setSimulated(true);
  } else if (reshape) {
    pushPose(b);
    joinWorld(b);
  } else if (!b.chain.same(*b.object)) {
    pushPose(b);
  }
}

// The body's parts are its solid volumes in it, around their mean centre, which is the
// centre of mass. The body reports as its first part.
void Physics::Impl::rebuildParts(BodyRecord& b) {
  backend.clearParts(b.handle);
  int representative = -1;
  int parts = 0;
  Vec3 sum(0.0f);
  for (const int id : b.volumes) {
    const VolumeRecord& r = *volumes.at(id);
    if (r.place != Place::InBody) continue;
    if (representative < 0) representative = id;
    sum += r.offset;
    ++parts;
  }
  b.centerOfMass = parts > 0 ? sum / static_cast<float>(parts) : Vec3(0.0f);
  for (const int id : b.volumes) {
    const VolumeRecord& r = *volumes.at(id);
    if (r.place == Place::InBody) backend.addPart(b.handle, r.handle, r.offset - b.centerOfMass);
  }
  const VolumeRecord* rep = volumes.at(representative);
  b.info.end =
      PairEnd{b.object->serial(), rep != nullptr ? rep->order : 0, representative, b.object};
  b.info.mover = owningBody(*b.object);
  b.info.collider = ColliderHandle::of(b.handle);
  b.rebuild = false;
}

void Physics::Impl::pushPose(BodyRecord& b) {
  const Quat q = b.object->rotation();
  backend.setPose(b.handle, Pose{b.object->position() + q * b.centerOfMass, q});
  b.chain.take(*b.object);
}

void Physics::Impl::joinWorld(BodyRecord& b) {
  backend.join(b.handle, b.info);
  backend.bounds(b.info.collider, b.info.bounds);
  triggers.join(b.info);
}

void Physics::Impl::leaveWorld(BodyRecord& b) {
  backend.leave(b.handle);
  triggers.leave(b.info);
}

// After the step, the object stands where the backend moved its body.
void Physics::Impl::writeBack(BodyRecord& b) {
  if (!b.inWorld) return;
  const Pose pose = backend.pose(b.handle);
  b.object->setPosition(pose.center - pose.rotation * b.centerOfMass);
  b.object->setRotation(pose.rotation);
  b.chain.take(*b.object);
}

}  // namespace engine
