#include "tools/datakit/image.h"

#include "engine/formats/tga_format.h"

namespace nevrin::data {

// Pixel's four bytes are red, green, blue, alpha, as the encoder takes them.
static_assert(sizeof(Pixel) == 4);

Bytes EncodeTga(const Image& image) {
  return velkor::EncodeTga32(static_cast<uint16_t>(image.width_), static_cast<uint16_t>(image.height_),
                             reinterpret_cast<const uint8_t*>(image.pixels_.data()));
}

}  // namespace nevrin::data
