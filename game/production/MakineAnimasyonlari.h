#pragma once
// Makes a press machine look busy while it works: the belts' textures scroll, the gears turn
// and, on the cotton machine, two bellows pump against each other, the lamp turns and a puff
// is played at each turn of the bellows. Runs only while the game runs and `_animCalisma`
// is set; the machine's PresinCalismasi switches that flag.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/core/CachedComponent.h"

namespace engine {
class Renderer;
}

namespace game {

class MakineAnimasyonlari : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "MakineAnimasyonlari";

  /// The belts; each bears a Renderer whose texture offset is scrolled.
  engine::Ref<engine::Object> _ustBant;
  engine::Ref<engine::Object> _altBant;
  /// Turned about z while the bellows shrink (cotton machine).
  engine::Ref<engine::Object> _lamba;
  /// Vertical local scales `_korukHizi` and 1.3 - `_korukHizi`.
  engine::Ref<engine::Object> _koruk1;
  engine::Ref<engine::Object> _koruk2;
  /// Puff templates, played when the bellows turn at the top and at the bottom.
  engine::Ref<engine::Object> _korukefekt1;
  engine::Ref<engine::Object> _korukefekt2;
  std::vector<engine::Ref<engine::Object>> _carkListesi;
  /// The belts' current horizontal texture offset.
  float _bandHizi = 0.0f;
  /// Degrees added to each gear's z angle per step; the lamp turns five times as much.
  float _donusHizi = 0.0f;
  /// The first bellows' current vertical scale.
  float _korukHizi = 0.0f;
  bool pamukMakinesiMi = false;
  /// Seconds gathered toward the next step.
  float _timer = 0.0f;
  /// False while the first bellows grow, true while they shrink.
  bool _korukYonu = false;
  /// Run flag, written by the machine's press cycle.
  bool _animCalisma = false;

  template <class V>
  void fields(V& v) {
    v("_ustBant", _ustBant);
    v("_altBant", _altBant);
    v("_lamba", _lamba);
    v("_koruk1", _koruk1);
    v("_koruk2", _koruk2);
    v("_korukefekt1", _korukefekt1);
    v("_korukefekt2", _korukefekt2);
    v("_carkListesi", _carkListesi);
    v("_bandHizi", _bandHizi);
    v("_donusHizi", _donusHizi);
    v("_korukHizi", _korukHizi);
    v("pamukMakinesiMi", pamukMakinesiMi);
    v("_timer", _timer);
    v("_korukYonu", _korukYonu);
    v("_animCalisma", _animCalisma);
  }

  void onStart() override;
  void onPhysics() override;

 private:
  // Tells the game events that the machine started or stopped working (MachineRunning).
  void postRunning(bool running);
  void animationStep();
  void scrollBelts();
  void turnGears();
  void pumpBellows();
  void setBellowsScales();

  // The belts' Renderers, whose texture offset every step scrolls.
  CachedComponent<engine::Renderer> ustBantRenderer_;
  CachedComponent<engine::Renderer> altBantRenderer_;
  // A gear's turn per step, as a rotation about z, and the `_donusHizi` it was made for.
  engine::Quat gearTurn_ = engine::kIdentityRotation;
  float gearTurnFor_ = 0.0f;
  // Whether the last MachineRunning posted said working.
  bool postedRunning_ = false;
};

}  // namespace game
