#pragma once
// A made-up font with round numbers, so layouts can be checked by hand: every glyph advances
// 0.6 em and inks (0.05, 0) to (0.55, 0.7); ascent 0.8, descent -0.2.

#include "render/text_layout.h"

namespace render::fixtures {

inline FontFace squareFont() {
  FontFace f;
  f.ascent = 0.8f;
  f.descent = -0.2f;
  for (const char32_t c :
       {U'0', U'1', U'2', U'5', U'$', U'/', U'?', U'A', U'V', U'\u00FC', U'\u20AC'}) {
    Glyph g;
    g.advance = 0.6f;
    g.min = {0.05f, 0.0f};
    g.max = {0.55f, 0.7f};
    g.uvMin = {0.0f, 1.0f};
    g.uvMax = {0.1f, 0.9f};
    f.glyphs[c] = g;
  }
  f.glyphs[U' '] = Glyph{0.3f};
  f.kerning[FontFace::kernKey(U'A', U'V')] = -0.1f;
  return f;
}

}  // namespace render::fixtures
