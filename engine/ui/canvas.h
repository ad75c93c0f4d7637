#pragma once
// A canvas: the root of a group of UI objects (labels, panels, buttons, the joystick).
//
// Screen canvas: the UI objects below it are placed in pixels of a reference screen
// (referenceWidth x referenceHeight), measured in the canvas object's own space: (0, 0) is the
// centre of the screen, x grows to the right and y upward, so a direct child's local position is
// its offset from the centre in reference pixels. The reference screen is fitted whole into
// the window (see ScreenFit), so nothing placed on it is ever cut off.
// World canvas: its objects are drawn in the scene at their world positions (price labels
// over zones); sizes are scene units.
//
// Screen points (the pointer, hit tests, drawing) are pixels of the reference screen from
// its top-left corner with y growing downward, as windows count them.

#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class CanvasMode { Screen, World };

constexpr std::array<std::string_view, 2> enumNames(CanvasMode) { return {"screen", "world"}; }

/// Maps the reference screen onto a window: one uniform scale, centred, the whole
/// reference rectangle visible (bars on the longer side).
struct ScreenFit {
  float scale = 1.0f;
  /// Window pixel of the reference screen's top-left corner.
  Vec2 offset{0.0f};

  /// A reference-screen point in window pixels.
  Vec2 toWindow(const Vec2& screen) const { return offset + screen * scale; }
  /// A window pixel on the reference screen.
  Vec2 toScreen(const Vec2& window) const {
    return scale > 0.0f ? (window - offset) / scale : Vec2(0.0f);
  }
};

class Canvas : public Component {
 public:
  static constexpr std::string_view kTypeName = "Canvas";

  CanvasMode mode = CanvasMode::Screen;
  float referenceWidth = 1080.0f;
  float referenceHeight = 1920.0f;

  template <class V>
  void fields(V& v) {
    v("mode", mode);
    v("referenceWidth", referenceWidth);
    v("referenceHeight", referenceHeight);
  }

  /// Where `element`'s origin lies on the reference screen (screen canvas; `element` is
  /// this canvas's object or below it).
  Vec2 screenPoint(const Object& element) const;
  /// The reference-screen point of a point given in this canvas's space (centre, y up).
  Vec2 screenFromCanvas(const Vec2& canvasPoint) const;
  /// The point in this canvas's space of a reference-screen point.
  Vec2 canvasFromScreen(const Vec2& screenPoint) const;
  /// How much larger than its own size `element` is drawn: its scale over the canvas's.
  Vec2 elementScale(const Object& element) const;
  /// The fit of this canvas's reference screen into a window of that size in pixels.
  ScreenFit fit(float windowWidth, float windowHeight) const;
};

/// The nearest Canvas on `object` or one of its ancestors; null when none. The renderer
/// draws a UI object on the screen or in the scene according to it.
Canvas* canvasOf(const Object& object);

}  // namespace engine
