/*
 * Turns the bytes of a TrueType file into a Font: metrics and kerning measured in em, plus a
 * single distance-field atlas. loadFont reads a file and hands its bytes to bakeFont, which
 * renders a fixed character set, packs the bitmaps on shelves and records where each lies.
 * findUiFont just chooses a path and reports failure with an empty string, while the other two
 * throw std::runtime_error.
 */
#include "render/font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace render {
namespace {

// 95 ASCII characters, 95 from Latin-1 and 10 extras make 200 candidates. The gap from 0x7F to
// 0xA0 holds control characters and the no-break space, which have nothing to draw.
std::vector<char32_t> characterSet() {
  std::vector<char32_t> set;
  for (char32_t c = 0x20; c <= 0x7E; ++c) set.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) set.push_back(c);
  for (const char32_t c :
       {0x011E, 0x011F, 0x0130, 0x0131, 0x015E, 0x015F, 0x2026, 0x20AC, 0x20BA, 0x2022}) {
    set.push_back(c);
  }
  return set;
}

struct Bitmap {
  char32_t codepoint;
  int width = 0, height = 0, xoff = 0, yoff = 0;
  // stb allocated this buffer, so stb's own call releases it. The pointer makes Bitmap move-only;
  // the sort in bakeFont moves entries instead of copying them.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels{
      nullptr, [](unsigned char* p) { stbtt_FreeSDF(p, nullptr); }};
  int x = 0, y = 0;  // place in the atlas
};

}  // namespace

Font bakeFont(const std::vector<unsigned char>& ttf, float emPixels) {
  stbtt_fontinfo info;
  // Emptiness is tested first because stb takes a bare pointer and reads from it at once. Index 0
  // picks the first font of a collection.
  if (ttf.empty() || stbtt_GetNumberOfFonts(ttf.data()) <= 0 ||
      !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    throw std::runtime_error("not a TrueType font");
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, emPixels);
  // At the default 40 texels per em the padding is int(0.15 * 40 + 0.5) = 6 texels. The field then
  // drops 128 / 6, about 21.3, per texel, from 128 on the edge to 0 six texels outside.
  const int padding = static_cast<int>(kSdfSpread * emPixels + 0.5f);
  const float distScale = 128.0f / static_cast<float>(padding);

  Font font;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  // Dividing by emPixels cancels the baking size, so the metrics stay in em whatever resolution
  // the atlas has.
  font.face.ascent = static_cast<float>(ascent) * scale / emPixels;
  font.face.descent = static_cast<float>(descent) * scale / emPixels;
  font.face.lineGap = static_cast<float>(lineGap) * scale / emPixels;

  const std::vector<char32_t> set = characterSet();
  std::vector<Bitmap> bitmaps;
  bitmaps.reserve(set.size());
  for (const char32_t c : set) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    // Glyph 0 is the font's "missing" box. Characters the font lacks get no entry, but the space
    // is kept for its advance.
    if (glyph == 0 && c != U' ') continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    font.face.glyphs[c].advance = static_cast<float>(advance) * scale / emPixels;
    Bitmap b{c};
    b.pixels.reset(stbtt_GetGlyphSDF(&info, scale, glyph, padding, 128, distScale, &b.width,
                                     &b.height, &b.xoff, &b.yoff));
    // stb returns null for a glyph without an outline, such as the space; its entry keeps the
    // advance set above and takes no atlas room.
    if (b.pixels) bitmaps.push_back(std::move(b));
  }

  // Shelf packing, tallest first, into a fixed width; the height grows to a power of two.
  std::sort(bitmaps.begin(), bitmaps.end(),
            [](const Bitmap& a, const Bitmap& b) { return a.height > b.height; });
  const int atlasWidth = 1024;
  // Starting at 1 and stepping one texel extra leaves an empty texel between neighbours and along
  // the border.
  int x = 1, y = 1, shelf = 0;
  for (Bitmap& b : bitmaps) {
    if (x + b.width + 1 > atlasWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    b.x = x;
    b.y = y;
    x += b.width + 1;
    shelf = std::max(shelf, b.height);
  }
  // The last shelf is still open, so its height counts too: y = 200 with a shelf of 50 needs 251
  // rows and gives 256.
  int atlasHeight = 64;
  while (atlasHeight < y + shelf + 1) atlasHeight *= 2;
  font.atlas.width = atlasWidth;
  font.atlas.height = atlasHeight;
  font.atlas.pixels.assign(static_cast<std::size_t>(atlasWidth) * atlasHeight, 0);

  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.height; ++row) {
      std::copy_n(
          b.pixels.get() + static_cast<std::ptrdiff_t>(row) * b.width, b.width,
          font.atlas.pixels.begin() + static_cast<std::ptrdiff_t>(b.y + row) * atlasWidth + b.x);
    }
    Glyph& g = font.face.glyphs[b.codepoint];
    // stb's offsets put the bitmap's top-left relative to the pen, y down.
    g.min =
        engine::Vec2(static_cast<float>(b.xoff), -static_cast<float>(b.yoff + b.height)) / emPixels;
    g.max =
        engine::Vec2(static_cast<float>(b.xoff + b.width), -static_cast<float>(b.yoff)) / emPixels;
    // The quad's y runs up but atlas rows run down, so the lower corner takes its v from the
    // bitmap's bottom row.
    g.uvMin = engine::Vec2(static_cast<float>(b.x) / atlasWidth,
                           static_cast<float>(b.y + b.height) / atlasHeight);
    g.uvMax = engine::Vec2(static_cast<float>(b.x + b.width) / atlasWidth,
                           static_cast<float>(b.y) / atlasHeight);
  }

  // Kerning for the pairs that labels use most: ASCII letters, digits and signs.
  for (char32_t a = 0x20; a <= 0x7E; ++a) {
    for (char32_t b = 0x20; b <= 0x7E; ++b) {
      const int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
      if (k != 0)
        font.face.kerning[FontFace::kernKey(a, b)] = static_cast<float>(k) * scale / emPixels;
    }
  }
  return font;
}

Font loadFont(const std::string& path, float emPixels) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the font " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  try {
    return bakeFont(bytes, emPixels);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

std::string findUiFont() {
  namespace fs = std::filesystem;
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
  }
  // The format has no newline, so the output can be used as a path directly. If fc-match is not
  // installed, nothing is read and the path stays empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen("fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null", "r"), pclose);
  if (!pipe) return {};
  std::array<char, 512> buffer{};
  std::string path;
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr)
    path += buffer.data();
  std::error_code ec;
  // fc-match answers with its nearest match, so the result may be a different font from the one
  // asked for.
  return !path.empty() && fs::is_regular_file(path, ec) ? path : std::string();
}

}  // namespace render
