#include "engine/physics/body.h"

#include "engine/physics/physics.h"

namespace engine {

Vec3 Body::velocity() const {
  if (proxy_ >= 0) {
    if (const Physics* physics = world().findService<Physics>()) {
      if (const auto simulated = physics->simulatedVelocity(proxy_)) return *simulated;
    }
  }
  return velocity_;
}

void Body::setVelocity(const Vec3& v) {
  velocity_ = v;
  if (proxy_ < 0) return;
  if (Physics* physics = world().findService<Physics>()) physics->setSimulatedVelocity(proxy_, v);
}

void Body::onCreate() { proxy_ = world().physics().addBody(*this); }

void Body::onDestroy() {
  if (proxy_ < 0) return;
  if (Physics* physics = world().findService<Physics>()) physics->removeBody(*this);
  proxy_ = -1;
}

}  // namespace engine
