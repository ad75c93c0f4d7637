#include "game/core/CameraMovement.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/core/tags.h"

namespace game {

void CameraMovement::onStart() {
  Player = world().findWithTag(kTagPlayer);
  if (Player) aradakiFark = object().position() - Player->position();
}

void CameraMovement::KamerayiYonlendir(engine::Object& odakNoktasi) { Player = odakNoktasi; }

void CameraMovement::KamerayiResetle() { Player = world().findWithTag(kTagPlayer); }

void CameraMovement::onPhysics() {
  if (!Player) return;
  const float t = std::clamp(5.0f * world().deltaTime(), 0.0f, 1.0f);
  const engine::Vec3 p = Player->position();
  // The x offset is not used: along x the camera centres on the followed object.
  const engine::Vec3 target{p.x, p.y + aradakiFark.y, p.z + aradakiFark.z};
  const engine::Vec3 current = object().position();
  object().setPosition(current + (target - current) * t);
}

}  // namespace game
