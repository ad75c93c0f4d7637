#pragma once
// Lays a label's UTF-8 text out as glyph quads, in em units (1 = the font size) with y up
// and the label's origin at (0, 0): the alignment puts the left end, the middle or the right
// end of each line there, and the block of lines is centred on it vertically (a line's box
// runs from the font's descent to its ascent). Lines break at '\n'.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace render {

struct Glyph {
  float advance = 0.0f;
  /// The glyph's quad relative to the pen on the baseline (em, y up); empty for blanks.
  engine::Vec2 min{0.0f};
  engine::Vec2 max{0.0f};
  /// Where the quad's corners are in the atlas (0..1); uvMin goes with `min`.
  engine::Vec2 uvMin{0.0f};
  engine::Vec2 uvMax{0.0f};
};

/// A font's metrics, in em units with y up.
struct FontFace {
  float ascent = 0.8f;
  float descent = -0.2f;
  float lineGap = 0.0f;
  std::unordered_map<char32_t, Glyph> glyphs;
  /// Extra advance between a pair, keyed by kernKey(first, second).
  std::unordered_map<std::uint64_t, float> kerning;
  /// Drawn for characters the font lacks.
  char32_t fallback = U'?';

  static constexpr std::uint64_t kernKey(char32_t a, char32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | b;
  }
  /// The glyph of `c`, else the fallback's; null when neither exists.
  const Glyph* find(char32_t c) const;
  float kern(char32_t a, char32_t b) const;
  float lineHeight() const { return ascent - descent + lineGap; }
};

struct GlyphQuad {
  engine::Vec2 min, max;
  engine::Vec2 uvMin, uvMax;
};

struct TextBlock {
  std::vector<GlyphQuad> quads;
  /// The block's box: advances across, descent to ascent of its lines down and up.
  engine::Vec2 min{0.0f};
  engine::Vec2 max{0.0f};
};

/// The next code point of `text` at `index`, which it moves past it; malformed UTF-8 gives
/// U+FFFD and moves one byte.
char32_t nextCodepoint(std::string_view text, std::size_t& index);

/// Lays `text` out into `out` (its buffers are reused).
void layoutText(const FontFace& face, std::string_view text, engine::TextAlignment alignment,
                TextBlock& out);

}  // namespace render
