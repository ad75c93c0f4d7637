#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/physics/body.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

int componentIndex(const Object& o, const Component& c) {
  const auto& list = o.components();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == &c) return static_cast<int>(i);
  }
  return static_cast<int>(list.size());
}

}  // namespace

// Every change that may concern a volume comes to physics: its object's changes through the
// world's list of touched objects, bodies coming and going through moversChanged, and the rest
// from physics itself. Only the volumes so named are looked at, in the order of their proxies,
// so a step costs what changed, not what exists.
inline void Physics::Impl::takeChanges() {
  world.takeTouched([this](Object& o) {
    const auto put = [this](int id) { queue.push(id); };
    if (tags.forEach(o, put)) return;
    for (const auto& c : o.components()) {
      if (const auto* v = detail::componentCast<Volume>(c.get())) queue.push(v->proxy());
    }
  });
}

// A body came to `top` or left it: the volumes of its tree (its own and its descendants') look
// for what they move with again. No other volume can move with that body: a volume moves with
// the body on its own object or on its nearest ancestor bearing one, and a volume that changes
// ancestors looks again anyway.
void Physics::Impl::moversChanged(const Object& top) {
  for (const auto& c : top.components()) {
    if (const auto* v = detail::componentCast<Volume>(c.get())) {
      if (VolumeRecord* r = volumes.at(v->proxy()); r != nullptr && r->volume == v) {
        r->moverStale = true;
        queue.push(v->proxy());
      }
    }
  }
  for (const Object* child : top.children()) moversChanged(*child);
}

// A report goes out only while both volumes still take part: a report before it may have
// switched one off, deactivated or destroyed its object.
bool Physics::Impl::stillTakesPart(const PairEnd& end) const {
  const VolumeRecord* r = volumes.at(end.volume);
  return r != nullptr && r->object == end.object && takesPart(*r->volume);
}

inline void Physics::Impl::dispatch(const std::vector<TriggerReport>& list) {
  // Most pairs have one side that listens; the other is not called at all. Objects live until
  // the frame ends, so the side's hooks are asked first, and whether both volumes still take
  // part only for a report that would go out.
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

void Physics::Impl::step(float dt) {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (BodyRecord* b = bodies.at(static_cast<int>(i))) syncBodyState(*b, static_cast<int>(i));
  }
  takeChanges();
  walkVolumes();
  for (const int id : dynamicBodies) syncBody(*bodies.at(id), dt);
  pairs.beginStep();
  triggers.findPairs(backend, pairs);
  backend.step(dt);
  for (const int id : dynamicBodies) writeBack(*bodies.at(id));
  dispatch(pairs.finishStep());
}

void Physics::Impl::link(BodyRecord& b, int volumeId) {
  b.volumes.push_back(volumeId);
  std::sort(b.volumes.begin(), b.volumes.end(),
            [this](int x, int y) { return volumes.at(x)->order < volumes.at(y)->order; });
  b.rebuild = true;
}

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {}

// Bodies and volumes that outlive the service forget their proxies, so that they never reach
// for it again.
Physics::~Physics() {
  for (std::size_t i = 0; i < impl_->bodies.size(); ++i) {
    if (BodyRecord* b = impl_->bodies.at(static_cast<int>(i))) {
      b->body->setProxy(-1);
      b->body->setSimulated(false);
    }
  }
  for (std::size_t i = 0; i < impl_->volumes.size(); ++i) {
    if (VolumeRecord* r = impl_->volumes.at(static_cast<int>(i))) r->volume->setProxy(-1);
  }
}

void Physics::fixedStep(float dt) { impl_->step(dt); }

int Physics::addVolume(Volume& volume) {
  Impl& m = *impl_;
  const int id = m.volumes.add();
  VolumeRecord& r = *m.volumes.at(id);
  r.volume = &volume;
  r.object = &volume.object();
  r.order = componentIndex(*r.object, volume);
  r.handle = m.backend.addVolume();
  m.tags.add(*r.object, id);
  m.queue.fit(m.volumes.size());
  m.queue.push(id);
  for (const auto& c : r.object->components()) {
    if (const auto* body = detail::componentCast<const Body>(c.get())) {
      if (BodyRecord* b = m.bodies.at(body->proxy())) {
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
  VolumeRecord* r = m.volumes.at(id);
  if (r == nullptr || r->volume != &volume) return;
  m.leave(*r, id);
  m.tags.remove(*r->object, id);
  if (BodyRecord* b = m.bodies.at(r->body)) {
    std::erase(b->volumes, id);
    b->rebuild = true;
  }
  m.backend.removeVolume(r->handle);
  m.volumes.remove(id);
  volume.setProxy(-1);
}

int Physics::addBody(Body& body) {
  Impl& m = *impl_;
  m.moversChanged(body.object());
  const int id = m.bodies.add();
  BodyRecord& b = *m.bodies.at(id);
  b.body = &body;
  b.object = &body.object();
  b.handle = m.backend.addBody();
  for (const auto& c : b.object->components()) {
    if (const auto* v = detail::componentCast<const Volume>(c.get())) {
      if (VolumeRecord* r = m.volumes.at(v->proxy())) {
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
  BodyRecord* b = m.bodies.at(id);
  if (b == nullptr || b->body != &body) return;
  m.moversChanged(body.object());
  if (b->inWorld) m.leaveWorld(*b);
  for (const int v : b->volumes) {
    VolumeRecord& r = *m.volumes.at(v);
    r.body = -1;
    if (r.place == Place::InBody) {
      r.place = Place::Out;
      r.chain.clear();
    }
  }
  std::erase(m.dynamicBodies, id);
  m.backend.removeBody(b->handle);
  m.bodies.remove(id);
  body.setSimulated(false);
  body.setProxy(-1);
}

std::optional<Vec3> Physics::simulatedVelocity(int bodyProxy) const {
  const BodyRecord* b = impl_->bodies.at(bodyProxy);
  if (b == nullptr || !b->inWorld) return std::nullopt;
  return impl_->backend.velocity(b->handle);
}

void Physics::setSimulatedVelocity(int bodyProxy, const Vec3& velocity) {
  const BodyRecord* b = impl_->bodies.at(bodyProxy);
  if (b == nullptr || !b->inWorld) return;
  impl_->backend.setVelocity(b->handle, velocity);
}

Vec3 Physics::gravity() const { return impl_->backend.gravity(); }

void Physics::setGravity(const Vec3& gravity) { impl_->backend.setGravity(gravity); }

std::size_t Physics::candidatePairCount() const {
  return impl_->backend.solidPairCount() + impl_->triggers.candidateCount();
}

std::size_t Physics::overlapCount() const { return impl_->pairs.overlapCount(); }

Physics& World::physics() { return service<Physics>(); }

}  // namespace engine
