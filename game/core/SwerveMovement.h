#pragma once
// Moves its object sideways with the swerve drag, held inside a circle around a point.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/SwerveInputSystem.h"

namespace game {

class SwerveMovement : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "SwerveMovement";

  float swerveSpeed = 0.5f;
  engine::Ref<engine::Object> _getPoint;
  float _radius = 0.0f;
  engine::Vec3 centerPosition{0.0f};

  template <class V>
  void fields(V& v) {
    v("swerveSpeed", swerveSpeed);
    v("_getPoint", _getPoint);
    v("_radius", _radius);
    v("centerPosition", centerPosition);
  }

  void onCreate() override;
  void onFrame() override;

 private:
  engine::Ref<SwerveInputSystem> _swerveInputSystem;
};

}  // namespace game
