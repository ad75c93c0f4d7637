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

// A volume physics knows of is on a watched object: touching it brings the volume's record up
// to date at the next step.
void Volume::changed() {
  if (proxy_ >= 0) object().touch();
}

void Volume::setShape(Shape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  changed();
}

void Volume::setCenter(const Vec3& center) {
  if (center == center_) return;
  center_ = center;
  changed();
}

void Volume::setSize(const Vec3& size) {
  if (size == size_) return;
  size_ = size;
  changed();
}

void Volume::setTrigger(bool isTrigger) {
  if (isTrigger == isTrigger_) return;
  isTrigger_ = isTrigger;
  changed();
}

}  // namespace engine
