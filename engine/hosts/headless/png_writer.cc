#include "engine/hosts/headless/png_writer.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace velkor::headless {

bool WriteBackbufferPng(const Sprite& sprite, const char* file_name) {
  const Rgba* pixels = sprite.Pixels();
  const int width = sprite.Width();
  const int height = sprite.Height();
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  // Sprites keep row 0 at the bottom; PNG starts at the top.
  // The window shows the colour channels only, so the PNG leaves alpha out.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int row = 0; row < height; ++row) {
    const Rgba* from = pixels + static_cast<size_t>(height - 1 - row) * sprite.Stride();
    uint8_t* to = rgb.data() + static_cast<size_t>(row) * width * 3;
    for (int column = 0; column < width; ++column) {
      to[3 * column] = from[column].r;
      to[3 * column + 1] = from[column].g;
      to[3 * column + 2] = from[column].b;
    }
  }
  return stbi_write_png(file_name, width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace velkor::headless
