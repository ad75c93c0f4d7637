#include "engine/physics/body.h"

#include "engine/physics/physics.h"

namespace engine {

// Navigation sets every walker's velocity every frame, so the service is kept rather than
// looked up.
Vec3 Body::velocity() const {
  if (simulated_ && proxy_ >= 0) {
    if (const auto simulated = physics_->simulatedVelocity(proxy_)) return *simulated;
  }
  return velocity_;
}

void Body::setVelocity(const Vec3& v) {
  velocity_ = v;
  if (simulated_ && proxy_ >= 0) physics_->setSimulatedVelocity(proxy_, v);
}

void Body::onCreate() {
  physics_ = &world().physics();
  proxy_ = physics_->addBody(*this);
}

void Body::onDestroy() {
  if (proxy_ < 0) return;
  physics_->removeBody(*this);
  proxy_ = -1;
}

}  // namespace engine
