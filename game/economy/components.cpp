/*
 * Adds the economy component types to the registry by template argument alone; a new component in
 * this folder needs its include and its add line here.
 */
#include "game/economy/components.h"

#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/PlayerController.h"
#include "game/economy/ReyonKontrol.h"
#include "game/economy/moneyGrubuKontrolu.h"

namespace game {

void registerEconomyComponents(engine::ComponentRegistry& registry) {
  registry.add<PlayerController>();
  registry.add<moneyGrubuKontrolu>();
  registry.add<BedelOdemeScrit>();
  registry.add<BedelOdendiScripti>();
  registry.add<ReyonKontrol>();
}

}  // namespace game
