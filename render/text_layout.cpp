/*
 * Turns text into positioned glyph quads by decoding each line twice, once to measure it for the
 * alignment and once to place its glyphs. Both passes share the decoder and the font lookups, and
 * the pen runs along a baseline that drops one line height per line.
 */
#include "render/text_layout.h"

#include <algorithm>

namespace render {

const Glyph* FontFace::find(char32_t c) const {
  if (auto it = glyphs.find(c); it != glyphs.end()) return &it->second;
  if (auto it = glyphs.find(fallback); it != glyphs.end()) return &it->second;
  return nullptr;
}

float FontFace::kern(char32_t a, char32_t b) const {
  if (kerning.empty()) return 0.0f;
  auto it = kerning.find(kernKey(a, b));
  return it == kerning.end() ? 0.0f : it->second;
}

// The index must be below the text's size, since the lead byte is read unchecked.
char32_t nextCodepoint(std::string_view text, std::size_t& index) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(index);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++index;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    ++index;
    return kReplacement;
  }
  // index + extra is the sequence's last byte, so a three-byte lead with only one byte after it is
  // refused before reading past the end.
  if (index + extra >= text.size()) {
    ++index;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(index + k);
    if ((b & 0xC0) != 0x80) {
      ++index;
      return kReplacement;
    }
    // Each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    c = (c << 6) | (b & 0x3F);
  }
  // The least value that needs each length; a smaller one was spelled too long, such as C0 80 for
  // 0.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++index;
    return kReplacement;
  }
  index += extra + 1;
  return c;
}

void layoutText(const FontFace& face, std::string_view text, engine::TextAlignment alignment,
                TextBlock& out) {
  out.quads.clear();
  int lines = 1;
  for (const char ch : text) lines += ch == '\n' ? 1 : 0;
  const float lineHeight = face.lineHeight();
  const float blockHeight = (lines - 1) * lineHeight + (face.ascent - face.descent);
  // With the default metrics two lines are 2 high, so the baselines fall at 0.2 and -0.8 and the
  // last descent ends at -1, the box's bottom.
  float baseline = blockHeight * 0.5f - face.ascent;
  out.min = engine::Vec2(0.0f, -blockHeight * 0.5f);
  out.max = engine::Vec2(0.0f, blockHeight * 0.5f);

  std::size_t i = 0;
  bool firstLine = true;
  // The equality lets empty text, or text ending in a newline, still count its empty last line.
  while (i <= text.size()) {
    const std::size_t lineStart = i;
    const std::size_t lineEnd = std::min(text.find('\n', i), text.size());
    // First the line's width, for the alignment; then its quads.
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t k = lineStart; k < lineEnd;) {
      const char32_t c = nextCodepoint(text, k);
      if (const Glyph* g = face.find(c))
        width += g->advance + (previous != 0 ? face.kern(previous, c) : 0.0f);
      previous = c;
    }
    float pen = alignment == engine::TextAlignment::Left     ? 0.0f
                : alignment == engine::TextAlignment::Center ? -width * 0.5f
                                                             : -width;
    out.min.x = firstLine ? pen : std::min(out.min.x, pen);
    out.max.x = firstLine ? pen + width : std::max(out.max.x, pen + width);
    firstLine = false;
    previous = 0;
    for (std::size_t k = lineStart; k < lineEnd;) {
      const char32_t c = nextCodepoint(text, k);
      const Glyph* g = face.find(c);
      if (g == nullptr) continue;
      if (previous != 0) pen += face.kern(previous, c);
      // Blanks have no area and get no quad, but still move the pen.
      if (g->max.x > g->min.x && g->max.y > g->min.y) {
        const engine::Vec2 at(pen, baseline);
        out.quads.push_back({at + g->min, at + g->max, g->uvMin, g->uvMax});
      }
      pen += g->advance;
      previous = c;
    }
    baseline -= lineHeight;
    i = lineEnd + 1;
  }
}

}  // namespace render
