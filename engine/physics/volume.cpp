#include "engine/physics/volume.h"

#include "engine/physics/physics.h"

namespace engine {

void Volume::onCreate() { proxy_ = world().physics().addVolume(*this); }

void Volume::onDestroy() {
  if (proxy_ < 0) return;
  // At the world's end the service may never have been made; nothing to tell it then.
  if (Physics* physics = world().findService<Physics>()) physics->removeVolume(*this);
  proxy_ = -1;
}

}  // namespace engine
