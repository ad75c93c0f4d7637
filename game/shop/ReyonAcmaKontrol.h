#pragma once
// The shop's growth in steps of three shelf units: the first three units always stand, and
// three more for every complete group of three bought areas. The count of extra units is
// kept in the progress store under "acilanSayisi", so the shop comes back at its size.
//
// After a start delay of 0.2 s the bought areas are recounted and the count stored on every
// frame tick. Units are only ever switched on by the recount, never off: a shop that started
// larger than its bought areas warrant stays so for the run.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/core/StoredInt.h"

namespace game {

class ReyonAcmaKontrol : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "ReyonAcmaKontrol";

  /// The shelf units, in the order in which they open. Set in the scene.
  std::vector<engine::Ref<engine::Object>> Reyonlar;
  /// The buyable areas; one counts as bought while its own active flag is on. Child 0 of each
  /// is an area container. Set in the scene.
  std::vector<engine::Ref<engine::Object>> _acilacakAlanlar;
  /// Leading shelf units kept active: `_acilanSayisi` + 3.
  int _deger = 0;
  /// Extra shelf units: 3 for every complete group of three bought areas.
  int _acilanSayisi = 0;
  /// Bought areas counted since the last complete group during a recount.
  int _aradeger = 0;
  int expandDeger = 0;
  int _expandAraDeger = 0;
  /// Frame time since creation; never reset.
  float _timer = 0.0f;
  /// The delivery slots of all buyable areas, gathered at start.
  std::vector<engine::Ref<engine::Object>> _stackNoktalari;

  template <class V>
  void fields(V& v) {
    v("Reyonlar", Reyonlar);
    v("_acilacakAlanlar", _acilacakAlanlar);
    v("_deger", _deger);
    v("_acilanSayisi", _acilanSayisi);
    v("_aradeger", _aradeger);
    v("expandDeger", expandDeger);
    v("_expandAraDeger", _expandAraDeger);
    v("_timer", _timer);
    v("_stackNoktalari", _stackNoktalari);
  }

  /// A scene fault: fewer shelf units than the bought areas can open (three, and three more
  /// for every complete group of three areas).
  std::string validate() const;

  /// Shows as many shelf units as were stored and gathers the areas' delivery slots.
  void onStart() override;
  /// Once 0.2 s have passed since creation: recounts the bought areas, stores the count and
  /// switches on the shelf units it warrants.
  void onFrame() override;

 private:
  void StackNoktasiBul();
  void yeniAlanAc();
  /// Sets units `from` to `to` - 1 (those that exist) active or inactive.
  void setUnitsActive(int from, int to, bool active);

  // "acilanSayisi", written on every frame tick.
  StoredInt storedCount_;
};

}  // namespace game
