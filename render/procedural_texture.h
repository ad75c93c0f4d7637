#pragma once
// The textures that renderers name, made by code rather than loaded: a renderer's texture
// name picks one pattern, and the colour tints it. The patterns tile, so textureScale repeats
// them and textureOffset scrolls them (a belt moving).
//
//   names containing "check"                        -> checker
//   names containing "hazard", "warn" or "uyari"    -> yellow and black hazard bands
//   names containing "grid", "tile", "floor", "zemin" -> light tiles with grout lines
//   any other name ("belt", "stripes", ...)          -> stripes across u (a conveyor belt)
// Matching ignores case. An empty name draws the plain colour.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace render {

enum class TexturePattern { Stripes, Checker, Hazard, Grid };
inline constexpr int kTexturePatternCount = 4;
/// The texture-array layer after the patterns: the models' palette (render/model_library.h).
inline constexpr int kPaletteLayer = kTexturePatternCount;
inline constexpr int kTextureSize = 64;

/// The texture-array layer for a renderer's texture name; -1 for the plain colour.
int textureLayer(std::string_view name);

/// The RGBA8 pixels of a pattern, kTextureSize x kTextureSize, rows from v = 0.
std::vector<std::uint8_t> texturePixels(TexturePattern pattern);

}  // namespace render
