#include "game/core/components.h"

#include "game/core/CameraMovement.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/UIController.h"

namespace game {

void registerCoreComponents(engine::ComponentRegistry& registry) {
  registry.add<GameController>();
  registry.add<UIController>();
  registry.add<JoystickController>();
  registry.add<CameraMovement>();
}

}  // namespace game
