#include "tools/datakit/image.h"

namespace nevrin::data {

Bytes EncodeTga(const Image& image) {
  Bytes out;
  out.reserve(18 + image.pixels_.size() * 4);
  PutU8(out, 0);   // id length
  PutU8(out, 0);   // no colour map
  PutU8(out, 2);   // uncompressed true colour
  PutU16(out, 0);  // colour map first entry
  PutU16(out, 0);  // colour map length
  PutU8(out, 0);   // colour map entry bits
  PutU16(out, 0);  // x origin
  PutU16(out, 0);  // y origin
  PutU16(out, image.width_);
  PutU16(out, image.height_);
  PutU8(out, 32);
  PutU8(out, 8);  // 8 alpha bits, first stored row is the bottom row
  for (const Pixel& p : image.pixels_) {
    PutU8(out, p.b);
    PutU8(out, p.g);
    PutU8(out, p.r);
    PutU8(out, p.a);
  }
  return out;
}

}  // namespace nevrin::data
