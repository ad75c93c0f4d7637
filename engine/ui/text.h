#pragma once
// A text label: a line of text at its object's origin.
//
// Under a screen canvas the label sits at its object's point on the reference screen and
// `fontSize` is in reference pixels; under a world canvas it lies in its object's plane at its
// world position (a label under no canvas faces the camera), and `fontSize` is in scene units
// times the object's lossy scale. canvasOf() tells which. The game rewrites labels on every tick,
// so setting the text it already shows costs a comparison and nothing else.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// Which end of the text sits at the object's origin (or its middle).
enum class TextAlignment { Left, Center, Right };

constexpr std::array<std::string_view, 3> enumNames(TextAlignment) {
  return {"left", "center", "right"};
}

class Text : public Component {
 public:
  static constexpr std::string_view kTypeName = "Text";

  float fontSize = 48.0f;
  Vec4 color{1.0f};
  TextAlignment alignment = TextAlignment::Center;

  template <class V>
  void fields(V& v) {
    v("text", text_);
    v("fontSize", fontSize);
    v("color", color);
    v("alignment", alignment);
  }

  /// The text shown.
  const std::string& text() const { return text_; }
  /// Shows `text`; when it is the text already shown nothing changes (no copy, no version).
  void setText(std::string_view text);
  /// Grows by one on every change of the text, so a renderer lays the label out again only
  /// when it changed. Starts at 0 with the text the scene gave.
  std::uint32_t version() const { return version_; }

 private:
  std::string text_;
  std::uint32_t version_ = 0;
};

}  // namespace engine
