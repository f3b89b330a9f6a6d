// An RGBA image with row 0 at the bottom, as the engine stores sprites, and
// its 32-bit TGA encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/byte_writer.h"

namespace nevrin::data {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Pixel, Pixel) = default;
};

struct Image {
  Image() = default;
  Image(int width, int height, Pixel fill = {})
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

  Pixel& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Pixel At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// Uncompressed true-colour TGA, 32 bits per pixel, rows stored bottom-up.
Bytes EncodeTga(const Image& image);

}  // namespace nevrin::data
