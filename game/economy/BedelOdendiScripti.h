#pragma once
// The bought-thing activation: child 0 is the thing bought, child 1 the pay zone group whose
// child 0 is the canvas "BedelCanvas" bearing the price label at its child 0. Once the game
// runs and the label reads "$0", the thing is shown with a pop, the zone hidden, and the
// purchase stored so that later runs start with it bought.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/StoredInt.h"

namespace game {

class BedelOdendiScripti : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "BedelOdendiScripti";

  /// The zone's price label, found at start at child 1, its child 0, that one's child 0.
  engine::Ref<engine::Text> _bedelTexti;
  /// The key of the bought flag.
  std::string _makinePlayerPrefAdi;

  template <class V>
  void fields(V& v) {
    v("_bedelTexti", _bedelTexti);
    v("_makinePlayerPrefAdi", _makinePlayerPrefAdi);
  }

  /// Finds the label; shows the thing if it was bought in an earlier run, else the zone.
  void onStart() override;
  /// Buys the thing on the first tick of the running game that finds the label at "$0".
  void onFrame() override;

 private:
  // The bought flag, read on every frame tick once the label reads "$0".
  StoredInt bought_;
};

}  // namespace game
