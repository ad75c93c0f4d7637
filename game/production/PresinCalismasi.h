#pragma once
// The press machine's carrier and its cycle: inputs jump from the input rows onto the
// carrier, the carrier moves under the press, the press strikes, the input becomes a copy of
// the product, the carrier takes it (past the spray point on a shoe machine) to the finish
// point and the product jumps into the first free output slot, where bags may take it.
//
// The carrier is the object bearing this component and a trigger volume; the press tip and
// the spray point bear volumes that meet it. The start, middle, finish and spray points are
// siblings of the carrier whose local positions are the carrier's targets.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/core/CachedComponent.h"
#include "game/core/TreeScan.h"

namespace game {

class MakineAnimasyonlari;

class PresinCalismasi : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "PresinCalismasi";

  /// Shoe machine: the product is sprayed and switched to its finished look on the way out.
  bool _ayakkabiUretimMakinesi = false;
  /// Takes one item from each of `_girisSirasi` and `_girisSirasi2` per cycle.
  bool _ikiliIhtiyacVar = false;
  /// The carrier has arrived under the press; the next frame tick starts a stroke.
  bool _presAnimCalis = false;
  /// Bears the machine's MakineAnimasyonlari, whose run flag this cycle writes.
  engine::Ref<engine::Object> _MakineAnimasyonScripti;
  engine::Ref<engine::Object> _presUcu;
  engine::Ref<engine::Object> _presBacaklari;
  engine::Ref<engine::Object> _presBasmaEfect;
  engine::Ref<engine::Object> _renkPuskurtmeEfect;
  engine::Vec3 _presUcuAltNoktasi{0.0f};
  engine::Vec3 _presUcuUstNoktasi{0.0f};
  engine::Vec3 _presBacaklariMaxScale{1.0f};
  engine::Vec3 _presBacaklariMinScale{1.0f};
  engine::Ref<engine::Object> _baslangicNoktasi;
  engine::Ref<engine::Object> _ortaNoktasi;
  engine::Ref<engine::Object> _finishNoktasi;
  engine::Ref<engine::Object> _spreyNoktasi;
  /// The product template; a shoe's has the unpainted look at child 0, the finished at 1.
  engine::Ref<engine::Object> _degisekObje1;
  /// Shown while every output slot is occupied.
  engine::Ref<engine::Object> _uyariUnlemObj;
  std::vector<engine::Ref<engine::Object>> _girisSirasi;
  std::vector<engine::Ref<engine::Object>> _girisSirasi2;
  std::vector<engine::Ref<engine::Object>> _cikisSirasi;
  /// A press stroke is running.
  bool _presBasmaEfectControl = false;
  /// The last output scan found a free output slot.
  bool _cikisStackAlan = false;
  /// The running copy of the spray effect.
  engine::Ref<engine::Object> tempSpreyEfectObj;

  template <class V>
  void fields(V& v) {
    v("_ayakkabiUretimMakinesi", _ayakkabiUretimMakinesi);
    v("_ikiliIhtiyacVar", _ikiliIhtiyacVar);
    v("_presAnimCalis", _presAnimCalis);
    v("_MakineAnimasyonScripti", _MakineAnimasyonScripti);
    v("_presUcu", _presUcu);
    v("_presBacaklari", _presBacaklari);
    v("_presBasmaEfect", _presBasmaEfect);
    v("_renkPuskurtmeEfect", _renkPuskurtmeEfect);
    v("_presUcuAltNoktasi", _presUcuAltNoktasi);
    v("_presUcuUstNoktasi", _presUcuUstNoktasi);
    v("_presBacaklariMaxScale", _presBacaklariMaxScale);
    v("_presBacaklariMinScale", _presBacaklariMinScale);
    v("_baslangicNoktasi", _baslangicNoktasi);
    v("_ortaNoktasi", _ortaNoktasi);
    v("_finishNoktasi", _finishNoktasi);
    v("_spreyNoktasi", _spreyNoktasi);
    v("_degisekObje1", _degisekObje1);
    v("_uyariUnlemObj", _uyariUnlemObj);
    v("_girisSirasi", _girisSirasi);
    v("_girisSirasi2", _girisSirasi2);
    v("_cikisSirasi", _cikisSirasi);
    v("_presBasmaEfectControl", _presBasmaEfectControl);
    v("_cikisStackAlan", _cikisStackAlan);
    v("tempSpreyEfectObj", tempSpreyEfectObj);
  }

  /// Press stroke, down: legs to their bottom scale and tip to its bottom point in 0.25 s.
  void presBasma();
  /// Press stroke, up: plays the hit effect, legs and tip back up in 1 s.
  void presCekme();
  /// Moves the loaded carrier under the press in 1 s; the stroke is due on arrival.
  void ortayaGit();
  /// Holds the carrier at the spray point for 1 s (shoe machine), then `bekleme`.
  void boyamaNoktasi();
  /// End of the spray hold: the shoe takes its finished look and goes on to the finish.
  void bekleme();
  /// Drops the product into the first free output slot and sends the carrier home.
  void finishPozisyonu();

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(engine::Object& other) override;
  void onTriggerExit(engine::Object& other) override;

 private:
  void scanOutput();
  void takeInputs();
  void transform();
  void setAnimationRunning(bool running);
  void moveCarrierTo(const engine::Ref<engine::Object>& point, float seconds,
                     void (PresinCalismasi::*next)());
  void startTutorialStep(bool shoeStep);

  // Set when the finish point found no free output slot; the drop is tried again each
  // frame tick until one frees up.
  bool _urunBekliyor = false;
  // The MakineAnimasyonlari on `_MakineAnimasyonScripti`, written on every frame tick.
  CachedComponent<MakineAnimasyonlari> animation_;
  // What the last scans of the output row and of the first input row found; the rows'
  // contents change only with the tree.
  TreeScan outputScan_;
  bool outputFree_ = false;
  TreeScan inputScan_;
  engine::Object* lastInput_ = nullptr;
};

}  // namespace game
