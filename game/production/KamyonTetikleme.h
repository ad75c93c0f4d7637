#pragma once
// A truck zone: a pay zone that buys a truck trip, and the truck's unloading of raw
// material onto the stacking points beside it.
//
// Truck 1 is free and sets off when the player steps into the zone; any other truck sets off
// on the physics tick that finds its price label at "$0". The drive is the truck's animator
// clip on "runforward"; the trip ends when the truck's unload trigger object enters the
// zone's trigger volume, and ten items are then unloaded, one after each 0.5 s of gathered
// physics time, while fewer than 48 stacking points are occupied. The remaining price lives
// in the progress store and returns to the full price after each unloading and at quit.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/TreeScan.h"

namespace game {

class KamyonTetikleme : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "KamyonTetikleme";

  /// Truck number, part of the price keys; 1 is the free truck.
  int _kamyonNo = 0;
  /// "$" and the remaining price, or "..." while the truck is away or the area is full.
  engine::Ref<engine::Text> _kareAlanBedel;
  /// "BUY" or "Wait".
  engine::Ref<engine::Text> _buyText;
  /// The truck; its animator is looked up at start-up.
  engine::Ref<engine::Object> _kamyonObj;
  /// Template of the carried item, expected to bear "toplanabilirler".
  engine::Ref<engine::Object> _tasinanObj;
  /// Activated when a trip starts; never deactivated here.
  engine::Ref<engine::Object> _hareketNoktasi;
  /// Its volume entering the zone during a trip starts the unloading.
  engine::Ref<engine::Object> _yukIndırmeColliderObj;
  /// Each unloaded item is created here and jumps from here to its stacking point.
  engine::Ref<engine::Object> _StacklemeBaslangici;
  /// Full sign, shown while 48 or more stacking points are occupied.
  engine::Ref<engine::Object> _fullObjesi;
  /// Stacking points (slots), filled in list order.
  std::vector<engine::Ref<engine::Object>> _stackNoktalari;
  /// Full price in money units, a multiple of 10.
  int _bedelTextDegeri = 0;
  engine::Ref<engine::Animator> _kamyonAnim;
  /// One entry of 1 per occupied stacking point, rebuilt every physics tick.
  std::vector<int> _sayacStackAlaniList;
  /// Physics seconds gathered toward the next unload.
  float _transferTimer = 0.0f;
  /// Items unloaded in the current unloading, 0 to 10.
  int _transferSayac = 0;
  /// An unloading is under way.
  bool _transfereBasla = false;
  /// A trip is under way: the truck has set off and has not finished unloading.
  bool _gitti = false;
  /// 48 or more stacking points are occupied.
  bool _doluluk = false;
  /// The zone accepts money tokens; true from start-up on.
  bool _paraAktar = false;

  template <class V>
  void fields(V& v) {
    v("_kamyonNo", _kamyonNo);
    v("_kareAlanBedel", _kareAlanBedel);
    v("_buyText", _buyText);
    v("_kamyonObj", _kamyonObj);
    v("_tasinanObj", _tasinanObj);
    v("_hareketNoktasi", _hareketNoktasi);
    v("_yukIndırmeColliderObj", _yukIndırmeColliderObj);
    v("_StacklemeBaslangici", _StacklemeBaslangici);
    v("_fullObjesi", _fullObjesi);
    v("_stackNoktalari", _stackNoktalari);
    v("_bedelTextDegeri", _bedelTextDegeri);
    v("_kamyonAnim", _kamyonAnim);
    v("_sayacStackAlaniList", _sayacStackAlaniList);
    v("_transferTimer", _transferTimer);
    v("_transferSayac", _transferSayac);
    v("_transfereBasla", _transfereBasla);
    v("_gitti", _gitti);
    v("_doluluk", _doluluk);
    v("_paraAktar", _paraAktar);
  }

  /// Takes one token (10) off the truck's stored remaining price, never below 0, and shows
  /// the new price. Called by the zone when it accepts a token; callable at any time.
  void BedelOdeUlen();

  /// Finds the truck's animator, writes the first-start price and shows the stored price.
  void onStart() override;
  /// Counts the occupied stacking points, shows or clears the full state, unloads while an
  /// unloading is under way, and sets off a paid truck whose label reads "$0".
  void onPhysics() override;
  /// The player starting truck 1, the truck arriving, or a money token landing.
  void onTriggerEnter(engine::Object& other) override;
  /// Writes the full price back, and gives back to "Money" what was paid toward a truck that
  /// has not left, so no run starts part-paid and no money is lost.
  void onQuit() override;

 private:
  void startTrip();
  void arrive();
  void endUnloading();
  void _kamyonYukIndirme();
  bool acceptsToken(const engine::Object& token);
  void setRunForward(bool on);
  void showLabels(std::string_view price, std::string_view buy);
  const std::string& priceKey();

  // The price key, built once for the truck number it was built for.
  std::string priceKey_;
  int priceKeyNo_ = 0;
  // Occupied stacking points as last counted; they change only with the tree.
  TreeScan occupancyScan_;
  std::size_t occupied_ = 0;
};

}  // namespace game
