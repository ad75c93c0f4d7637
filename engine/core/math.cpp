#include "engine/core/math.h"

#include <cmath>

namespace engine {
namespace {

float normalizeDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

}  // namespace

Quat quatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& q) {
  // R = Ry * Rx * Rz. Its third row's y term is -sin(x); the rest follow from the matrix.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y;
  float z;
  if (std::abs(sinX) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only y - z (or y + z) is defined; put it all in y.
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {normalizeDegrees(glm::degrees(x)), normalizeDegrees(glm::degrees(y)),
          normalizeDegrees(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return kIdentityRotation;
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward is parallel to up: any right axis perpendicular to it will do.
    r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  // atan2 of the relative rotation's halves stays exact for small angles, unlike acos.
  const Quat r = glm::inverse(glm::normalize(a)) * glm::normalize(b);
  const float s = glm::length(Vec3(r.x, r.y, r.z));
  return glm::degrees(2.0f * std::atan2(s, std::abs(r.w)));
}

}  // namespace engine
