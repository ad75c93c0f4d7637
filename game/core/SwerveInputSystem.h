#pragma once
// Turns a sideways drag of the primary pointer into a per-frame movement factor.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class SwerveInputSystem : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "SwerveInputSystem";

  template <class V>
  void fields(V& v) {
    v("_lastFrameFingerPositionX", _lastFrameFingerPositionX);
    v("_moveFactorX", _moveFactorX);
  }

  /// How far the pointer moved along x since the previous frame; 0 when not dragging.
  float MoveFactorX() const { return _moveFactorX; }

  void onFrame() override;

 private:
  float _lastFrameFingerPositionX = 0.0f;
  float _moveFactorX = 0.0f;
};

}  // namespace game
