/*
 * Serialises a TGA header field by field, and builds whole 32-bit images from that header and
 * reordered pixels.
 */
#include "engine/formats/tga_format.h"

#include "engine/formats/little_endian.h"

namespace velkor {

// Fields are appended singly because the struct in memory may hold padding and the host's byte
// order.
void AppendTgaHeader(std::vector<uint8_t>& out, const TgaHeader& header) {
  out.push_back(header.id_length);
  out.push_back(header.color_map_type);
  out.push_back(header.image_type);
  AppendLe16(out, header.color_map_first);
  AppendLe16(out, header.color_map_length);
  out.push_back(header.color_map_entry_bits);
  AppendLe16(out, header.x_origin);
  AppendLe16(out, header.y_origin);
  AppendLe16(out, header.width);
  AppendLe16(out, header.height);
  out.push_back(header.bits_per_pixel);
  out.push_back(header.descriptor);
}

std::vector<uint8_t> EncodeTga32(uint16_t width, uint16_t height, const uint8_t* rgba) {
  // Widened first: two uint16_t would multiply as int, which 65535 * 65535 overflows.
  const size_t pixels = size_t{width} * height;
  std::vector<uint8_t> out;
  out.reserve(kTgaHeaderBytes + pixels * 4);
  AppendTgaHeader(out, {.width = width, .height = height});
  for (size_t i = 0; i < pixels; ++i, rgba += 4) {
    out.push_back(rgba[2]);
    out.push_back(rgba[1]);
    out.push_back(rgba[0]);
    out.push_back(rgba[3]);
  }
  return out;
}

}  // namespace velkor
