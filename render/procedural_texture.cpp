/*
 * Turns a texture name into a layer number by keyword, and computes a pattern's pixels from a
 * colour function of u and v. The two paths meet in TexturePattern, whose values double as layer
 * numbers. Reordering that enum therefore moves the layers.
 */
#include "render/procedural_texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace render {
namespace {

// Only `text` is lowered, so `word` has to be lower case already.
bool containsNoCase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}

struct Rgb {
  float r, g, b;
};

Rgb patternColor(TexturePattern pattern, float u, float v) {
  switch (pattern) {
    case TexturePattern::Stripes: {
      // Two light and dark pairs across u: 0.3 gives band 0.6, which is dark.
      const float band = std::fmod(u * 2.0f, 1.0f);
      const float k = band < 0.5f ? 1.0f : 0.55f;
      return {k, k, k};
    }
    case TexturePattern::Checker: {
      const bool odd = (static_cast<int>(u * 2.0f) + static_cast<int>(v * 2.0f)) % 2 == 1;
      const float k = odd ? 0.6f : 1.0f;
      return {k, k, k};
    }
    case TexturePattern::Hazard: {
      // A step of 1 in u or v adds two whole periods of 0.5, so the diagonal bands join up where
      // the tile repeats.
      const float band = std::fmod(u + v, 0.5f);
      return band < 0.25f ? Rgb{1.0f, 0.82f, 0.1f} : Rgb{0.12f, 0.12f, 0.12f};
    }
    case TexturePattern::Grid: {
      // Two texels wide: at size 64 the edge is 0.03125, above the texel centres 0.5/64 and 1.5/64
      // but below 2.5/64.
      const float edge = 2.0f / kTextureSize;
      const bool grout = u < edge || v < edge;
      const float k = grout ? 0.72f : 1.0f;
      return {k, k, k};
    }
  }
  return {1, 1, 1};
}

std::uint8_t toByte(float x) {
  // Adding 0.5 rounds instead of truncating: 0.72 gives 183.6, stored as 184.
  return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

int textureLayer(std::string_view name) {
  if (name.empty()) return -1;
  // The order of the tests settles names with several keywords: "floor_check" is a checker.
  if (containsNoCase(name, "check")) return static_cast<int>(TexturePattern::Checker);
  for (const std::string_view w : {"hazard", "warn", "uyari"}) {
    if (containsNoCase(name, w)) return static_cast<int>(TexturePattern::Hazard);
  }
  for (const std::string_view w : {"grid", "tile", "floor", "zemin"}) {
    if (containsNoCase(name, w)) return static_cast<int>(TexturePattern::Grid);
  }
  return static_cast<int>(TexturePattern::Stripes);
}

std::vector<std::uint8_t> texturePixels(TexturePattern pattern) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const Rgb c = patternColor(pattern, (x + 0.5f) / kTextureSize, (y + 0.5f) / kTextureSize);
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kTextureSize + x) * 4];
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      p[3] = 255;
    }
  }
  return pixels;
}

}  // namespace render
