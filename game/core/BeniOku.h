#pragma once
// A marker that scene objects may carry; it does nothing.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class BeniOku : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "BeniOku";

  template <class V>
  void fields(V&) {}
};

}  // namespace game
