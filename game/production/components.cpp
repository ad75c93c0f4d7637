/*
 * Adds four production component types to the engine registry that the caller passes in; the
 * function keeps no state of its own and returns nothing.
 */
#include "game/production/components.h"

#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineAnimasyonlari.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/production/PresinCalismasi.h"

namespace game {

void registerProductionComponents(engine::ComponentRegistry& registry) {
  registry.add<MakineGirisStackAlanlariKontrol>();
  registry.add<PresinCalismasi>();
  registry.add<MakineAnimasyonlari>();
  registry.add<KamyonTetikleme>();
}

}  // namespace game
