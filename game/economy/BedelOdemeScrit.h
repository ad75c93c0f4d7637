#pragma once
// The generic pay zone on the scene object named "Cube": takes the player's money tokens off
// its stored price and shows what is left as "$" and the number. What it guards is activated
// by the BedelOdendiScripti above it once the label reads "$0".

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace game {

class BedelOdemeScrit : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "BedelOdemeScrit";

  engine::Ref<engine::Text> _bedelAlaniTexti;
  /// The price key in the progress store; also the stem of the zone's other two keys.
  std::string _bedelTextiPlayerPrefAdi;
  /// The full price, a multiple of 10; reaches only a new install.
  int _bedelDegeri = 0;

  template <class V>
  void fields(V& v) {
    v("_bedelAlaniTexti", _bedelAlaniTexti);
    v("_bedelTextiPlayerPrefAdi", _bedelTextiPlayerPrefAdi);
    v("_bedelDegeri", _bedelDegeri);
  }

  template <class O>
  static void operations(O& o) {
    o("BedelOdeUlen", &BedelOdemeScrit::BedelOdeUlen);
  }

  /// Takes one token (10) off the stored price, never below 0, and shows the new price.
  void BedelOdeUlen();
  /// The stored remaining price.
  int remainingPrice() const;

  /// On a new install stores the full price; shows the stored price.
  void onStart() override;
  /// Takes a money token that flies in while the price is above 0; others stay untouched.
  void onTriggerEnter(engine::Object& other) override;

 private:
  const std::string& priceKey() const;

  // Built once from the scene's name, so ticks and reports read the store without building it.
  mutable std::string priceKey_;
};

}  // namespace game
