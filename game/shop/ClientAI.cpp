/*
 * Adds customers to the shop at a steady pace, as long as there is a shoe for one to fetch. A
 * timer triggers the stock check, which stops at the first free shoe and has one random template
 * copied at the spawn point.
 */
#include "game/shop/ClientAI.h"

#include <cstddef>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "game/shop/ClientHareket.h"
#include "game/shop/ShoeLooks.h"

namespace game {

namespace {
constexpr std::size_t kPathPoints = 6;
}  // namespace

void ClientAI::onFrame() {
  _timer += world().deltaTime();
  // The test is strict: with `_spawnHizi` 2 and frames of 0.5 s, the check runs on the fifth frame
  // at 2.5 s, not at 2.0.
  if (_timer > _spawnHizi) {
    SezlongKontrolEt();
    _timer = 0.0f;
  }
}

std::string ClientAI::validate() const {
  if (SpawnPoints.empty()) return "SpawnPoints is empty: customers need a spawn point";
  if (ClientsList.empty()) return "ClientsList is empty: there is no customer template";
  if (_birinciYol.size() < kPathPoints) {
    return "_birinciYol has " + std::to_string(_birinciYol.size()) + " entries; the path needs " +
           std::to_string(kPathPoints) + " (the last is the exit)";
  }
  if (SiraPointleri.empty()) return "SiraPointleri is empty: customers need the queue point";
  return {};
}

void ClientAI::SezlongKontrolEt() {
  for (const engine::Ref<engine::Object>& slotRef : tempStackReyonListe) {
    const engine::Object* slot = slotRef.get();
    if (slot == nullptr || slot->childCount() == 0) continue;
    if (shoe_looks::isFree(*slot->child(0))) {
      _timer = 0.0f;
      // One customer per check, however many shoes are free. The shoe is not marked here.
      SpawnFunc();
      return;
    }
    world().log().line("GIRDIIIII");
  }
}

void ClientAI::SpawnFunc() {
  if (ClientsList.empty() || SpawnPoints.empty() || !SpawnPoints[0]) return;
  const int pick = world().random().range(0, static_cast<int>(ClientsList.size()));
  const engine::Object* original = ClientsList[static_cast<std::size_t>(pick)].get();
  if (original == nullptr) return;
  engine::Object& customer =
      world().instantiate(*original, SpawnPoints[0]->position(), engine::kIdentityRotation);
  if (auto* journey = customer.getComponent<ClientHareket>()) journey->_gidecegiYol = 0;
}

}  // namespace game
