#pragma once
// The scene's light: a sky-and-ground ambient term plus one sun, the same in the shader and
// here, so tools can say what colour a lit surface should come out.

#include <algorithm>

#include "engine/core/math.h"

namespace render {

struct Lighting {
  /// Unit vector toward the sun: high, to the left of the default camera and behind it.
  engine::Vec3 toSun = glm::normalize(engine::Vec3(-0.55f, 1.0f, -0.35f));
  engine::Vec3 sky{0.55f, 0.56f, 0.60f};
  engine::Vec3 ground{0.30f, 0.29f, 0.28f};
  engine::Vec3 sun{0.55f, 0.54f, 0.50f};

  /// The light reaching a surface with unit normal `n`.
  engine::Vec3 light(const engine::Vec3& n) const {
    const float hemi = n.y * 0.5f + 0.5f;
    return glm::mix(ground, sky, hemi) + sun * std::max(glm::dot(n, toSun), 0.0f);
  }
  /// An untextured, opaque surface of `color` facing `n`, as the framebuffer stores it.
  engine::Vec3 shade(const engine::Vec4& color, const engine::Vec3& n) const {
    return glm::clamp(engine::Vec3(color) * light(n), 0.0f, 1.0f);
  }
};

}  // namespace render
