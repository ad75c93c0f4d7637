/*
 * Runs a worker's bag from stay reports alone, with separate timers for picking up and delivering.
 * The bag logic does the moving and recording, and the kind lists it fills are what the target
 * finder reads.
 */
#include "game/carry/WorkerEsyaToplama.h"

#include "engine/core/world.h"
#include "game/carry/KindLists.h"

namespace game {

namespace {

constexpr float kPickupInterval = 0.1f;
// The routine delivers processed materials and shoes; raw kinds 1..3 never send it anywhere.
constexpr int kFirstDeliveredKind = 4;

}  // namespace

WorkerEsyaToplama::WorkerEsyaToplama()
    : _canta({_clientStackAlanlari, _stacklenebilirObjeler, _clientCantadakilerinSayisiIcinListe,
              kindListsOf(*this), _stacklenebilirObjeSirasi, _cantaDuzenlemeSayaci,
              _playerStackNoktasiAraligi, _gonderilecekKonum}) {}

int WorkerEsyaToplama::WorkerAIDoluCantaHedefBulma() const {
  for (int kind = kFirstDeliveredKind; kind <= kItemKindCount; ++kind) {
    // Lower kinds win: with kinds 3, 6 and 9 in the bag the answer is 6.
    if (!_canta.kindList(kind).empty()) return kind;
  }
  return -1;
}

void WorkerEsyaToplama::ListeBelirleme(engine::Object& _gelenObje) {
  _canta.resolveKind(_gelenObje);
}

void WorkerEsyaToplama::StackDuzelt(engine::Object& StackObj) { _canta.land(StackObj); }

void WorkerEsyaToplama::PlayerStackDuzenleme() { _canta.layOut(); }

void WorkerEsyaToplama::CantadakiBosluklariKapatma() { _canta.closeGaps(); }

void WorkerEsyaToplama::ListedenCikartma(int _objTurNo, engine::Object& _teslimatNoktasi) {
  _canta.handOver(_objTurNo, _teslimatNoktasi);
}

void WorkerEsyaToplama::onStart() {
  // This timer is not among the fields lent to the bag, so start() does not reset it.
  _cantaDuzenlemeSayaci2 = 0.0f;
  _canta.start();
}

void WorkerEsyaToplama::onTriggerStay(engine::Object& other) {
  _cantaDuzenlemeSayaci2 += world().deltaTime();
  if (other.compareTag(kTagToplanabilirler) && _cantaDuzenlemeSayaci2 > kPickupInterval) {
    // Restarted even if the bag turns out to be full, so the next try waits again.
    _cantaDuzenlemeSayaci2 = 0.0f;
    _canta.pickUp(other, engine::Ref<WorkerEsyaToplama>(this));
  }
  // Called for every report, since deliver advances its own timer before it looks at the tag.
  _canta.deliver(other, BagLogic::Delivery::Silent);
}

}  // namespace game
