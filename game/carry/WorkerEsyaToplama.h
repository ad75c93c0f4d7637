#pragma once
// A worker's bag: the player's bag (BagLogic) with a pickup on stay reports at a 0.1 s
// cadence, silent deliveries, and the finder that tells the worker routine which kind to
// deliver next. It takes any collectable item whatever the routine wants, and works whether
// or not the game is running.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/carry/BagLogic.h"

namespace game {

class WorkerEsyaToplama : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "WorkerEsyaToplama";

  /// The worker's bag slots, slot 0 (the bottom) first.
  std::vector<engine::Ref<engine::Object>> _clientStackAlanlari;
  /// The fourteen kind templates: entry i is the template of kind i + 1.
  std::vector<engine::Ref<engine::Object>> _stacklenebilirObjeler;
  /// Its length is the number of carried items; the worker routine reads it.
  std::vector<engine::Ref<engine::Object>> _clientCantadakilerinSayisiIcinListe;
  /// The kind lists, kinds 1..14: carried items of each kind in pickup order, latest last.
  std::vector<engine::Ref<engine::Object>> _hamManda;
  std::vector<engine::Ref<engine::Object>> _islenmisManda;
  std::vector<engine::Ref<engine::Object>> _hamPamuk;
  std::vector<engine::Ref<engine::Object>> _islenmisPamuk;
  std::vector<engine::Ref<engine::Object>> _hamYilan;
  std::vector<engine::Ref<engine::Object>> _islenmisYilan;
  std::vector<engine::Ref<engine::Object>> _hamTimsah;
  std::vector<engine::Ref<engine::Object>> _islenmisTimsah;
  std::vector<engine::Ref<engine::Object>> _ayakkabi1;
  std::vector<engine::Ref<engine::Object>> _ayakkabi2;
  std::vector<engine::Ref<engine::Object>> _ayakkabi3;
  std::vector<engine::Ref<engine::Object>> _ayakkabi4;
  std::vector<engine::Ref<engine::Object>> _ayakkabi5;
  std::vector<engine::Ref<engine::Object>> _ayakkabi6;
  /// Kind number last resolved (-1 when no template matched) or last asked for by a delivery.
  int _stacklenebilirObjeSirasi = 0;
  /// Seconds of stay reports since the last delivery attempt.
  float _cantaDuzenlemeSayaci = 0.0f;
  /// Seconds of stay reports since the last pickup attempt.
  float _cantaDuzenlemeSayaci2 = 0.0f;
  /// Slot spacing last chosen by the layout pass: 0.2 above a material, 0.9 above a shoe.
  float _playerStackNoktasiAraligi = 0.0f;
  /// The delivery slot last chosen.
  engine::Ref<engine::Object> _gonderilecekKonum;

  template <class V>
  void fields(V& v) {
    v("_clientStackAlanlari", _clientStackAlanlari);
    v("_stacklenebilirObjeler", _stacklenebilirObjeler);
    v("_clientCantadakilerinSayisiIcinListe", _clientCantadakilerinSayisiIcinListe);
    v("_hamManda", _hamManda);
    v("_islenmisManda", _islenmisManda);
    v("_hamPamuk", _hamPamuk);
    v("_islenmisPamuk", _islenmisPamuk);
    v("_hamYilan", _hamYilan);
    v("_islenmisYilan", _islenmisYilan);
    v("_hamTimsah", _hamTimsah);
    v("_islenmisTimsah", _islenmisTimsah);
    v("_ayakkabi1", _ayakkabi1);
    v("_ayakkabi2", _ayakkabi2);
    v("_ayakkabi3", _ayakkabi3);
    v("_ayakkabi4", _ayakkabi4);
    v("_ayakkabi5", _ayakkabi5);
    v("_ayakkabi6", _ayakkabi6);
    v("_stacklenebilirObjeSirasi", _stacklenebilirObjeSirasi);
    v("_cantaDuzenlemeSayaci", _cantaDuzenlemeSayaci);
    v("_cantaDuzenlemeSayaci2", _cantaDuzenlemeSayaci2);
    v("_playerStackNoktasiAraligi", _playerStackNoktasiAraligi);
    v("_gonderilecekKonum", _gonderilecekKonum);
  }

  /// Lends the fields above to the bag logic.
  WorkerEsyaToplama();

  /// The kind the worker should set out to deliver: the first of kinds 4..14, in that order,
  /// of which the bag holds an item; -1 when it holds none (kinds 1..3 are not looked at).
  /// The worker routine calls it on its physics ticks.
  int WorkerAIDoluCantaHedefBulma() const;

  /// Resolves the kind of a just-picked item and records it in its kind list and the count
  /// list; an item matching no kind template is not recorded.
  void ListeBelirleme(engine::Object& _gelenObje);
  /// Landing of a pickup jump: snaps the item into its current parent, then lays the bag out.
  void StackDuzelt(engine::Object& StackObj);
  /// Layout pass: steadies the items, spaces the occupied slots, rebuilds the count list.
  void PlayerStackDuzenleme();
  /// Moves the items above an emptied slot down; slot heights wait for the next layout pass.
  void CantadakiBosluklariKapatma();
  /// Hands the latest carried item of kind `_objTurNo` to `_teslimatNoktasi`, then closes the
  /// gap. Does nothing more than record the kind when nothing of it is carried.
  void ListedenCikartma(int _objTurNo, engine::Object& _teslimatNoktasi);

  /// Start-up: timers, spacing and last kind to 0; the count list lists the occupied slots.
  void onStart() override;
  /// Pickup part (every 0.1 s of stay reports), then the delivery part.
  void onTriggerStay(engine::Object& other) override;

 private:
  BagLogic _canta;
};

}  // namespace game
