// The backbuffer written as a PNG file.
#include "engine/hosts/headless/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/file_io.h"

namespace velkor::headless {

bool WriteBackbufferPng(const Sprite& sprite, const char* file_name, std::string& reason) {
  const Rgba* pixels = sprite.Pixels();
  const int width = sprite.Width();
  const int height = sprite.Height();
  if (pixels == nullptr || width <= 0 || height <= 0) {
    reason = "there is no picture to write";
    return false;
  }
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
  // Encoded in memory and written here: the library's own file writing does
  // not check its writes, so a full disk would pass unseen.
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length);
  if (png == nullptr) {
    reason = "not enough memory to encode it";
    return false;
  }
  std::FILE* file = std::fopen(file_name, "wb");
  if (file == nullptr) {
    reason = SystemErrorText(errno);
    STBIW_FREE(png);
    return false;
  }
  const bool written = std::fwrite(png, 1, size_t(length), file) == size_t(length) && std::fflush(file) == 0;
  if (!written) reason = SystemErrorText(errno);
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) reason = SystemErrorText(errno);
  STBIW_FREE(png);
  return written && closed;
}

}  // namespace velkor::headless
