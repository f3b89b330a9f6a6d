// Truevision TGA decoding: colour-mapped, true-colour and grey-scale images,
// uncompressed or run-length encoded, in either row order.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/draw/sprite.h"

namespace velkor {

// Decodes `size` bytes into a new storage whose row 0 is the picture's bottom
// row. When `pivot` is given it is set to (0, 0) and, once the header passed
// its size checks, to the header's origin fields. Every failure logs one line
// and returns null; nothing beyond data + size is read.
//
// One-byte source pixels outside grey-scale images (8-bit true-colour data,
// or palette entries of 8 bits or fewer) decode as grey levels.
std::shared_ptr<SpriteInstance> LoadTga(const uint8_t* data, uint64_t size, Point* pivot);

}  // namespace velkor
