#pragma once
// Pictures of what was drawn: read back from the bound framebuffer and written as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "render/gl_api.h"

namespace render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
};

/// The bound framebuffer's `width` x `height` pixels, top row first, fully opaque. Call
/// after drawing and before the buffers are swapped.
Image readFramebuffer(const GlApi& gl, int width, int height);

/// Writes `image` as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

}  // namespace render
