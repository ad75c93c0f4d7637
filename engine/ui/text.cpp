/*
 * Changes a label's text and its version together.
 */
#include "engine/ui/text.h"

namespace engine {

void Text::setText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  // Unsigned, so it wraps to 0.
  ++version_;
}

}  // namespace engine
