/*
 * Hands the core component classes to the engine's registry by type, with no instances made here.
 * Each entry needs the class's full definition, hence one include per entry; a new core component
 * needs both lines. TreeScan has no entry because it is a plain helper, not a component.
 */
#include "game/core/components.h"

#include "game/core/BeniOku.h"
#include "game/core/CameraMovement.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/KarakterPaketiMovement.h"
#include "game/core/MuteButton.h"
#include "game/core/SwerveInputSystem.h"
#include "game/core/SwerveMovement.h"
#include "game/core/TabController.h"
#include "game/core/UIController.h"
#include "game/core/arastirmaBinasiBaslangicScripti.h"
#include "game/core/tabela.h"

namespace game {

void registerCoreComponents(engine::ComponentRegistry& registry) {
  registry.add<GameController>();
  registry.add<UIController>();
  registry.add<JoystickController>();
  registry.add<CameraMovement>();
  registry.add<SwerveInputSystem>();
  registry.add<SwerveMovement>();
  registry.add<KarakterPaketiMovement>();
  registry.add<arastirmaBinasiBaslangicScripti>();
  registry.add<tabela>();
  registry.add<TabController>();
  registry.add<BeniOku>();
  registry.add<MuteButton>();
}

}  // namespace game
