/*
 * Builds a camera's view and projection matrices, maps world points to pixels through both, and
 * picks the camera that draws.
 */
#include "engine/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace engine {
Mat4 Camera::view() const {
  const Object& o = object();
  // The translation applies first, then the conjugate, which is the inverse of a unit rotation.
  return glm::mat4_cast(glm::conjugate(o.rotation())) * glm::translate(Mat4(1.0f), -o.position());
}

Mat4 Camera::projection(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearPlane,
                               farPlane);
}

std::optional<Vec2> Camera::worldToScreen(const Vec3& world, float width, float height) const {
  const Vec4 viewPoint = view() * Vec4(world, 1.0f);
  // Testing before the divide matters: clip.w equals the view depth, so points behind the camera
  // would come out mirrored.
  if (viewPoint.z < nearPlane) return std::nullopt;
  const Vec4 clip = projection(height > 0.0f ? width / height : 1.0f) * viewPoint;
  const Vec2 ndc = Vec2(clip) / clip.w;
  // For 800 x 600, ndc (0, 0) gives (400, 300); y is flipped.
  return Vec2((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height);
}

Camera* mainCamera(const World& world) {
  if (const Object* tagged = world.findWithTag(kMainCameraTag)) {
    if (Camera* c = tagged->getComponent<Camera>(); c != nullptr && c->enabled()) return c;
  }
  for (Camera& c : world.each<Camera>()) {
    if (c.isActiveAndEnabled()) return &c;
  }
  return nullptr;
}

}  // namespace engine
