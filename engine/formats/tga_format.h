// Writing TGA files: the 18-byte header from its fields, and whole
// uncompressed 32-bit true-colour images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor {

inline constexpr size_t kTgaHeaderBytes = 18;

// Every field of the header, in file order. The defaults describe an
// uncompressed 32-bit image with 8 alpha bits, bottom row first.
struct TgaHeader {
  uint8_t id_length = 0;
  uint8_t color_map_type = 0;
  uint8_t image_type = 2;
  uint16_t color_map_first = 0;
  uint16_t color_map_length = 0;
  uint8_t color_map_entry_bits = 0;
  uint16_t x_origin = 0;
  uint16_t y_origin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bits_per_pixel = 32;
  uint8_t descriptor = 8;
};

// Appends the kTgaHeaderBytes of `header`.
void AppendTgaHeader(std::vector<uint8_t>& out, const TgaHeader& header);

// A whole uncompressed 32-bit file from `rgba`: width * height pixels of red,
// green, blue and alpha bytes, bottom row first. The file stores each pixel
// as blue, green, red, alpha.
std::vector<uint8_t> EncodeTga32(uint16_t width, uint16_t height, const uint8_t* rgba);

}  // namespace velkor
