#pragma once
// Plays an effect the factory's way: an inactive template is copied beside itself (a child
// of the template's own parent, at the template's place) and the copy is switched on. The
// copy removes itself once it has played (engine::Effect).

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

/// Copies `effectTemplate` under its own parent and activates the copy; returns the copy,
/// which belongs to the world.
inline engine::Object& playEffectCopy(engine::World& world, const engine::Object& effectTemplate) {
  engine::Object& copy = world.instantiate(effectTemplate, effectTemplate.parent());
  copy.setActive(true);
  return copy;
}

}  // namespace game
