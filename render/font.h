#pragma once
// The label font: a TrueType file baked once, at start, into a signed-distance atlas, so one
// small texture draws crisp text at every size, with an outline for free.
//
// The atlas holds printable ASCII, Latin-1, Turkish letters and a few symbols (€, ₺, …);
// other characters draw as '?'. Atlas texels store 0.5 on the glyph's edge, rising inward,
// falling to 0 at kSdfSpread em outside it.

#include <cstdint>
#include <string>
#include <vector>

#include "render/text_layout.h"

namespace render {

struct FontAtlas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // one byte per texel, rows from the top (v = 0)
};

struct Font {
  FontFace face;
  FontAtlas atlas;
};

/// How far outside a glyph its distance field reaches, in em.
inline constexpr float kSdfSpread = 0.15f;

/// Bakes the font in `ttf` (a TrueType file's bytes) with glyphs `emPixels` texels to the em.
/// Throws std::runtime_error when the bytes are not a font it can read.
Font bakeFont(const std::vector<unsigned char>& ttf, float emPixels = 40.0f);

/// Reads and bakes the font file at `path`. Throws std::runtime_error naming the file.
Font loadFont(const std::string& path, float emPixels = 40.0f);

/// The UI font on this system: DejaVu Sans Bold or DejaVu Sans (fonts-dejavu-core) where
/// Debian puts them, else what fontconfig's fc-match gives for "DejaVu Sans". Empty when
/// there is none.
std::string findUiFont();

}  // namespace render
