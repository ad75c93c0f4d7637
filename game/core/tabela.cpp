/*
 * After a start delay of 0.2 seconds, copies the active flag of the parent's second child to this
 * object's first three children on every frame.
 */
#include "game/core/tabela.h"

#include "engine/core/world.h"

namespace game {

void tabela::onFrame() {
  _tabela += world().deltaTime();
  if (_tabela <= 0.2f) return;
  const engine::Object* parent = object().parent();
  const engine::Object* neighbour = parent != nullptr ? parent->child(1) : nullptr;
  if (neighbour == nullptr) return;
  const bool shown = neighbour->activeSelf();
  for (std::size_t i = 0; i < 3; ++i) {
    if (engine::Object* c = object().child(i)) c->setActive(shown);
  }
}

}  // namespace game
