#pragma once
// A camera: the view from its object, looking along the object's forward axis (+z) with the
// object's up as up. The scene's axes are left-handed (x right, y up, z forward), and so are
// the view space and the projection: +z is ahead of the camera.

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

class Camera : public Component {
 public:
  static constexpr std::string_view kTypeName = "Camera";

  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  /// The colour the frame is cleared to.
  Vec4 background{0.55f, 0.75f, 0.95f, 1.0f};

  template <class V>
  void fields(V& v) {
    v("fieldOfView", fieldOfView);
    v("nearPlane", nearPlane);
    v("farPlane", farPlane);
    v("background", background);
  }

  /// World to view space: the camera object's position and rotation undone (scale ignored).
  Mat4 view() const;
  /// View to OpenGL clip space (depth -1 at the near plane, 1 at the far plane) for a
  /// viewport `aspect` = width / height.
  Mat4 projection(float aspect) const;
  /// The pixel of a viewport `width` x `height` where `world` appears, from the top-left with
  /// y downward; none when the point is not in front of the near plane. Points off the
  /// sides still get a pixel (outside the viewport).
  std::optional<Vec2> worldToScreen(const Vec3& world, float width, float height) const;
};

/// The tag of the object whose camera draws the scene.
inline constexpr std::string_view kMainCameraTag = "MainCamera";

/// The camera that draws the scene: on the first active object tagged kMainCameraTag, else
/// the first active, enabled camera in creation order; null when there is none.
Camera* mainCamera(const World& world);

}  // namespace engine
