#pragma once
// A collision volume on a scene object: a box, sphere or capsule, solid or a trigger.
//
// The shape is given in the object's own space (centre and size) and follows the object's
// world transform and scale. Volumes of objects marked static never move; volumes of other
// objects without a dynamic Body are kinematic and follow their object every physics step.
// The volume takes part while the component is enabled and its object active.

#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class Shape { Box, Sphere, Capsule };
inline std::array<std::string_view, 3> enumNames(Shape) { return {"box", "sphere", "capsule"}; }

class Volume : public Component {
 public:
  static constexpr std::string_view kTypeName = "Volume";

  Shape shape() const { return shape_; }
  /// Centre in the object's own space.
  const Vec3& center() const { return center_; }
  /// Box: full extents. Sphere: radius is size.x / 2. Capsule: radius size.x / 2, total height
  /// size.y, along the object's y axis.
  const Vec3& size() const { return size_; }
  bool isTrigger() const { return isTrigger_; }
  // Physics takes a change at its next step.
  void setShape(Shape shape);
  void setCenter(const Vec3& center);
  void setSize(const Vec3& size);
  void setTrigger(bool isTrigger);

  template <class V>
  void fields(V& v) {
    v("shape", shape_);
    v("center", center_);
    v("size", size_);
    v("isTrigger", isTrigger_);
  }

  void onCreate() override;
  void onDestroy() override;

  /// Physics' own index for this volume; -1 while not registered.
  int proxy() const { return proxy_; }
  void setProxy(int proxy) { proxy_ = proxy; }

 private:
  void changed();

  Shape shape_ = Shape::Box;
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
  bool isTrigger_ = false;
  int proxy_ = -1;
};

}  // namespace engine
