#pragma once
// A UI panel: a group of UI objects shown and hidden together through its object's active
// flag (the tap-to-start screen, the game screen).
//
// It may also draw a plain rectangle behind its children: `size` in reference pixels (times
// the object's scale relative to its canvas), centred `offset` away from the object's origin
// (a plate behind a label and its icon), filled with `color`. A zero size or a colour with
// zero alpha draws nothing.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Panel : public Component {
 public:
  static constexpr std::string_view kTypeName = "Panel";

  Vec4 color{0.0f};
  Vec2 size{0.0f};
  Vec2 offset{0.0f};

  template <class V>
  void fields(V& v) {
    v("color", color);
    v("size", size);
    v("offset", offset);
  }

  /// True when the panel draws its rectangle.
  bool drawsBackground() const { return color.w > 0.0f && size.x > 0.0f && size.y > 0.0f; }
};

}  // namespace engine
