#pragma once
// The engine's math: glm vectors and quaternions, and the Euler convention of the scene.
//
// World axes: x right, y up, z forward. Euler angles are degrees, applied z first, then x,
// then y (so rotation = Ry * Rx * Rz). A positive turn about y takes +z toward +x.

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <type_traits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Equal bit for bit: -0 and 0 differ, a NaN equals the same NaN. For "did this value change"
/// tests, where a value that is merely equal as floats may still give other results.
template <class T>
bool sameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Distance across the floor (the horizontal distance): between the x-z projections of `a` and
/// `b`, heights aside.
inline float flatDistance(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

/// Rotation from Euler angles in degrees (z, then x, then y).
Quat quatFromEuler(const Vec3& degrees);

/// Euler angles in degrees of a rotation, each in [0, 360), in the same convention.
/// quatFromEuler(eulerFromQuat(q)) is q (up to sign) for every q.
Vec3 eulerFromQuat(const Quat& q);

/// Rotation whose forward (+z) axis points along `forward` with `up` as up.
/// A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

/// Angle between two rotations in degrees, in [0, 180].
float angleBetween(const Quat& a, const Quat& b);

}  // namespace engine
