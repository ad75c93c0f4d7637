#pragma once
// A figure that walks forward until it reaches the research building, where a standing
// figure and the research table take its place.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class arastirmaBinasiBaslangicScripti : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "arastirmaBinasiBaslangicScripti";

  engine::Ref<engine::Object> duranAdam;
  engine::Ref<engine::Object> arastirmaMasasi;

  template <class V>
  void fields(V& v) {
    v("duranAdam", duranAdam);
    v("arastirmaMasasi", arastirmaMasasi);
  }

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(engine::Object& other) override;
};

}  // namespace game
