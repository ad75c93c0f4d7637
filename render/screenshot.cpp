/*
 * Reads the framebuffer back as opaque RGBA with the top row first, and writes such an image as a
 * PNG.
 */
#include "render/screenshot.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace render {

Image readFramebuffer(const GlApi& gl, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  // Asks for rows without padding, to match `row`; 4, GL's default, is put back after the read.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  image.rgba.resize(bottomUp.size());
  // GL returns the bottom row first, so the rows are reversed: with height 3, row 0 comes from row
  // 2.
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
  }
  // Alpha left over from drawing would otherwise show as transparency in the PNG.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool writePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

}  // namespace render
