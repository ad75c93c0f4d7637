#pragma once
// The spots on a cash desk where a paying customer's shoe is put down: entry 0 is where the
// cashier takes it, entry 2 where it goes once boxed (entry 1 is not used). Scene data only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class KasaScript : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "KasaScript";

  /// At least three spots; set in the scene.
  std::vector<engine::Ref<engine::Object>> _gidilecekKasaKonumlari;

  template <class V>
  void fields(V& v) {
    v("_gidilecekKasaKonumlari", _gidilecekKasaKonumlari);
  }

  /// A scene fault: fewer than the three spots that a payment uses.
  std::string validate() const {
    if (_gidilecekKasaKonumlari.size() >= 3) return {};
    return "_gidilecekKasaKonumlari has " + std::to_string(_gidilecekKasaKonumlari.size()) +
           " entries; a desk needs 3 spots";
  }
};

}  // namespace game
