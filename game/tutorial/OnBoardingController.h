#pragma once
// The four tutorial sequences: the camera and an arrow visit two points of interest, three
// seconds each, while the player is held still, then return. Starters decide when they run.

#include <string_view>

#include "engine/core/component.h"
#include "engine/sequence.h"
#include "game/core/CameraMovement.h"

namespace game {

class OnBoardingController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "OnBoardingController";

  template <class V>
  void fields(V& v) {
    v("_onBoardingOku", _onBoardingOku);
    v("_stuffKonum", _stuffKonum);
    v("_sezlongKonum", _sezlongKonum);
    v("_hamMandaDerisi", _hamMandaDerisi);
    v("_islemeMakinesiGiris", _islemeMakinesiGiris);
    v("_islemeCikis", _islemeCikis);
    v("_ayakkabiMakinesiGiris", _ayakkabiMakinesiGiris);
    v("_ayakkabimakinesiCikis", _ayakkabimakinesiCikis);
    v("_reyon", _reyon);
    v("_cameraMovement", _cameraMovement);
  }

  /// The opening: the stuff point (arrow at height 2), then the lounger point.
  engine::Sequence StartOnBoarding();
  /// The raw hide, then the processing machine's input.
  engine::Sequence HamDeriIsleme();
  /// The processing machine's output, then the shoe machine's input.
  engine::Sequence AyakkabiUretimi();
  /// The shoe machine's output, then the shelf.
  engine::Sequence reyonaTasi();

  void onStart() override;

 private:
  engine::Sequence show(engine::Ref<engine::Object> first, float arrowHeight,
                        engine::Ref<engine::Object> second);

  engine::Ref<engine::Object> _onBoardingOku;
  engine::Ref<engine::Object> _stuffKonum;
  engine::Ref<engine::Object> _sezlongKonum;
  engine::Ref<engine::Object> _hamMandaDerisi;
  engine::Ref<engine::Object> _islemeMakinesiGiris;
  engine::Ref<engine::Object> _islemeCikis;
  engine::Ref<engine::Object> _ayakkabiMakinesiGiris;
  engine::Ref<engine::Object> _ayakkabimakinesiCikis;
  engine::Ref<engine::Object> _reyon;
  engine::Ref<CameraMovement> _cameraMovement;
};

}  // namespace game
