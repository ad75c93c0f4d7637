#pragma once
// The occupancy flag of a cash-desk point. The customer that reserves the desk sets it and
// clears it again when its payment is over; nothing else happens here.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class siraDoluluk : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "siraDoluluk";

  /// True while a customer holds this desk.
  bool doluMu = false;

  template <class V>
  void fields(V& v) {
    v("doluMu", doluMu);
  }

  /// Every desk starts free, whatever the scene saved.
  void onStart() override;
};

}  // namespace game
