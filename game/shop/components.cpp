/*
 * Adds the six shop component types, from the customer spawner to the shelf growth, to the engine
 * registry that the caller passes in, one call per type.
 */
#include "game/shop/components.h"

#include "game/shop/ClientAI.h"
#include "game/shop/ClientHareket.h"
#include "game/shop/KasaScript.h"
#include "game/shop/ReyonAcmaKontrol.h"
#include "game/shop/reyonDolulukKontrol.h"
#include "game/shop/siraDoluluk.h"

namespace game {

void registerShopComponents(engine::ComponentRegistry& registry) {
  registry.add<ClientAI>();
  registry.add<ClientHareket>();
  registry.add<siraDoluluk>();
  registry.add<KasaScript>();
  registry.add<reyonDolulukKontrol>();
  registry.add<ReyonAcmaKontrol>();
}

}  // namespace game
