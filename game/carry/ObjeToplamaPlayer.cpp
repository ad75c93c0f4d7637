/*
 * Ties the player's bag to trigger reports: entering a collectable item picks it up at once, and
 * staying in an area drives the announced delivery. The remaining methods pass straight on to the
 * shared bag logic.
 */
#include "game/carry/ObjeToplamaPlayer.h"

#include "game/carry/KindLists.h"

namespace game {

// The fields are matched by position, so this order must follow BagLogic::Fields; two swapped
// lists or floats would still compile.
ObjeToplamaPlayer::ObjeToplamaPlayer()
    : _canta({_playerStackAlanlari, _stacklenebilirObjeler, _cantadakilerinSayisiIcinListe,
              kindListsOf(*this), _stacklenebilirObjeSirasi, _cantaDuzenlemeSayaci,
              _playerStackNoktasiAraligi, _gonderilecekKonum}) {}

void ObjeToplamaPlayer::ListeBelirleme(engine::Object& _gelenObje) {
  _canta.resolveKind(_gelenObje);
}

void ObjeToplamaPlayer::StackDuzelt(engine::Object& StackObj) { _canta.land(StackObj); }

void ObjeToplamaPlayer::PlayerStackDuzenleme() { _canta.layOut(); }

void ObjeToplamaPlayer::CantadakiBosluklariKapatma() { _canta.closeGaps(); }

void ObjeToplamaPlayer::ListedenCikartma(int _objTurNo, engine::Object& _teslimatNoktasi) {
  _canta.handOver(_objTurNo, _teslimatNoktasi);
}

void ObjeToplamaPlayer::onStart() { _canta.start(); }

void ObjeToplamaPlayer::onTriggerEnter(engine::Object& other) {
  if (!other.compareTag(kTagToplanabilirler)) return;
  _canta.pickUp(other, engine::Ref<ObjeToplamaPlayer>(this));
}

void ObjeToplamaPlayer::onTriggerStay(engine::Object& other) {
  _canta.deliver(other, BagLogic::Delivery::Announced);
}

}  // namespace game
