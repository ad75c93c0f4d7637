#pragma once
// Keeps the camera at a fixed height and depth from the followed object, gliding after it.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class CameraMovement : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "CameraMovement";

  /// The followed object; despite the name any scene object.
  engine::Ref<engine::Object> Player;
  /// Camera position minus the player's, taken before the first tick.
  engine::Vec3 aradakiFark{0.0f};

  template <class V>
  void fields(V& v) {
    v("Player", Player);
    v("aradakiFark", aradakiFark);
  }

  /// Follows `odakNoktasi` from now on, at the same offset.
  void KamerayiYonlendir(engine::Object& odakNoktasi);
  /// Follows the object tagged "Player" again.
  void KamerayiResetle();

  void onStart() override;
  void onPhysics() override;
};

}  // namespace game
