#pragma once
// The shelf-opening pay zone on the scene object named "BedelCollider": takes money tokens
// off its stored price, and opens its shelf (shows one object, hides one or two others) on
// every frame tick that finds its label at "$0", whether or not the game runs.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace game {

class ReyonKontrol : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "ReyonKontrol";

  /// The price key, and the suffix of the zone's "ReyonIlki" and "ReyonAcildi" flags.
  std::string _reyonAdi;
  /// Opening also hides `_kapanacakObj2`.
  bool _expandMi = false;
  engine::Ref<engine::Text> _reyonBedelText;
  /// The full price, a multiple of 10; reaches only a new install.
  int _reyonAcilisBedeli = 0;
  engine::Ref<engine::Object> _acilacakObje;
  engine::Ref<engine::Object> _kapanacakObj;
  engine::Ref<engine::Object> _kapanacakObj2;

  template <class V>
  void fields(V& v) {
    v("_reyonAdi", _reyonAdi);
    v("_expandMi", _expandMi);
    v("_reyonBedelText", _reyonBedelText);
    v("_reyonAcilisBedeli", _reyonAcilisBedeli);
    v("_acilacakObje", _acilacakObje);
    v("_kapanacakObj", _kapanacakObj);
    v("_kapanacakObj2", _kapanacakObj2);
  }

  template <class O>
  static void operations(O& o) {
    o("BedelOdeUlen", &ReyonKontrol::BedelOdeUlen);
  }

  /// Takes one token (10) off the stored price, never below 0, and shows the new price.
  void BedelOdeUlen();
  /// The stored remaining price.
  int remainingPrice() const;

  /// Shows the shelf open or closed as stored, stores the full price on a new install, and
  /// shows the stored price.
  void onStart() override;
  /// Opens the shelf while the label reads "$0".
  void onFrame() override;
  /// Takes a money token that flies in while the price is above 0; others stay untouched.
  void onTriggerEnter(engine::Object& other) override;

 private:
  const std::string& priceKey() const;
  void showOpen(bool open);

  // Built once from the scene's name, so ticks and reports read the store without building it.
  mutable std::string priceKey_;
  std::string openedKey_;
};

}  // namespace game
