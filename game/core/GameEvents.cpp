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
  // No channel yet means no listener: a post is then one lookup, and no channel is made that
  // nobody reads.
  GameEvents* events = world.findService<GameEvents>();
  if (events == nullptr || !events->heard()) return;
  event.time = world.time();
  events->post(event);
}

}  // namespace game
