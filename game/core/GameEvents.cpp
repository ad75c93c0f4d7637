#include "game/core/GameEvents.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

GameEvent GameEvent::at(GameEventKind kind, const engine::Object& where) {
  GameEvent e;
  e.kind = kind;
  e.position = where.position();
  e.object = &where;
  return e;
}

void postGameEvent(engine::World& world, GameEvent event) {
  GameEvents& events = world.service<GameEvents>();
  if (!events.heard()) return;
  event.time = world.time();
  events.post(event);
}

}  // namespace game
