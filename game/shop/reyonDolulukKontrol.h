#pragma once
// A marker that shelves may bear; it has no fields and does nothing.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class reyonDolulukKontrol : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "reyonDolulukKontrol";

  template <class V>
  void fields(V& /*v*/) {}
};

}  // namespace game
