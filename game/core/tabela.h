#pragma once
// A sign whose three children mirror the visibility of its parent's second child.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class tabela : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "tabela";

  template <class V>
  void fields(V& v) {
    v("_tabela", _tabela);
  }

  void onFrame() override;

 private:
  float _tabela = 0.0f;
};

}  // namespace game
