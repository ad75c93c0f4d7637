#pragma once
// Walks its object forward at a constant speed while the game runs.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class KarakterPaketiMovement : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "KarakterPaketiMovement";

  float _speed = 0.0f;

  template <class V>
  void fields(V& v) {
    v("_speed", _speed);
  }

  void onPhysics() override;
};

}  // namespace game
