#pragma once
// A button: a rectangle on a screen canvas bound by name to a public operation of a
// component, such as UIController's TapToStartButtonClick.
//
// The binding is three names rather than a typed reference, because the scene names any
// component class: `target` is the object, `component` the class's type name, `operation`
// one of that class's listed operations (`template <class O> static void operations(O&)`).
//
// A tap clicks it: the pointer goes down inside the button and comes up inside it again,
// and the button is the topmost one under the pointer both times (among buttons, later in
// the hierarchy is in front). Buttons on a world canvas are not tapped; any button can be
// clicked by name (input timelines, the autoplay bot).

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class World;

class Button : public Component {
 public:
  static constexpr std::string_view kTypeName = "Button";

  Ref<Object> target;
  /// Type name of the component to call, as in scene files ("UIController").
  std::string component;
  std::string operation;
  /// The tappable rectangle in reference pixels, centred on the object's origin and scaled
  /// like the object relative to its canvas.
  Vec2 size{300.0f, 120.0f};
  bool interactable = true;

  template <class V>
  void fields(V& v) {
    v("target", target);
    v("component", component);
    v("operation", operation);
    v("size", size);
    v("interactable", interactable);
  }

  /// Calls `operation` on the first component of type `component` on `target`. Returns
  /// false, after one log line, when the button is not interactable, the target is gone, or
  /// it has no such component or operation. The operation may destroy or hide anything,
  /// this button included.
  bool click();
  /// True when a tap at `screenPoint` (reference pixels from the top-left) would hit this
  /// button now: active, enabled, interactable, under a screen canvas and inside its rectangle.
  bool hitBy(const Vec2& screenPoint) const;
  /// True while the pointer that went down on this button is held (the button draws pressed).
  bool pressed() const { return pressed_; }

  void onFrame() override;

 private:
  void logFailure(std::string_view what) const;

  // The pointer went down on this button and has not come up since.
  bool pressed_ = false;
};

/// The topmost button that a tap at `screenPoint` hits, or null.
Button* buttonAt(const World& world, const Vec2& screenPoint);

/// Clicks the button of the first active object (in creation order, templates excluded)
/// named `name`, or found at `name` when it is a path ("UI/TapToStart/StartButton").
/// Returns click()'s result; false with one log line when there is no such active button.
bool clickButton(World& world, std::string_view name);

}  // namespace engine
