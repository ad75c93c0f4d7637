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
  // No channel yet means no listener. Making one here would add a service to the world in
  // the middle of its step (posts come from trigger reports and tween completions), while
  // the world walks its list of services by index.
  GameEvents* events = world.findService<GameEvents>();
  if (events == nullptr || !events->heard()) return;
  event.time = world.time();
  events->post(event);
}

}  // namespace game
