#pragma once
// Pins a piece of a screen canvas's UI to an edge or corner of the window.
//
// The reference screen is fitted whole into the window, so on a window of another shape it
// leaves bars at two sides (above and below on a tall phone, left and right in landscape).
// An anchored object and everything under it are drawn moved into those bars by the bar's
// width times `pin`: x -1 to the left edge, 1 to the right edge; y 1 to the top, -1 to the
// bottom; 0 keeps the axis where the reference screen puts it. A HUD row at the top of the
// reference screen with pin (0, 1) keeps its distance from the window's top on every phone.
//
// Only the drawing moves: the objects' positions stay where the scene puts them, so the game
// reads the same numbers whatever the window. Buttons are hit where the reference screen
// puts them, so a button belongs outside an anchored subtree.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class ScreenAnchor : public Component {
 public:
  static constexpr std::string_view kTypeName = "ScreenAnchor";

  Vec2 pin{0.0f};

  template <class V>
  void fields(V& v) {
    v("pin", pin);
  }
};

}  // namespace engine
