#include "tools/font/bmfont_writer.h"

namespace nevrin::data {
namespace {

// A block: type byte, 32-bit size of what follows, contents.
void PutBlock(Bytes& out, uint8_t type, const Bytes& contents) {
  PutU8(out, type);
  PutU32(out, static_cast<uint32_t>(contents.size()));
  PutBytes(out, contents);
}

}  // namespace

Bytes EncodeBmFont(const BmFont& font) {
  Bytes out;
  PutText(out, "BMF");
  PutU8(out, 3);

  Bytes info;
  PutU16(info, static_cast<uint16_t>(font.font_size));
  PutU8(info, 0x03);  // smooth, unicode
  PutU8(info, 0);     // character set (unused with unicode)
  PutU16(info, 100);  // no vertical stretch
  PutU8(info, 1);     // supersampled
  for (int i = 0; i < 4; ++i) PutU8(info, font.padding);
  PutU8(info, font.spacing);
  PutU8(info, font.spacing);
  PutU8(info, font.outline);  // file position 22
  PutText(info, font.face_name);
  PutU8(info, 0);
  PutBlock(out, 1, info);

  Bytes common;
  PutU16(common, font.line_height);
  PutU16(common, font.base);
  PutU16(common, font.page_width);
  PutU16(common, font.page_height);
  PutU16(common, static_cast<uint16_t>(font.pages.size()));
  PutU8(common, 0);  // not packed
  PutU8(common, 0);  // alpha channel holds the glyph
  PutU8(common, 0);  // red, green and blue hold the colour
  PutU8(common, 0);
  PutU8(common, 0);
  PutBlock(out, 2, common);

  Bytes pages;
  for (const std::string& name : font.pages) {
    PutText(pages, name);
    PutU8(pages, 0);
  }
  PutBlock(out, 3, pages);

  Bytes chars;
  for (const BmChar& c : font.chars) {
    PutU32(chars, c.id);
    PutU16(chars, c.x);
    PutU16(chars, c.y);
    PutU16(chars, c.width);
    PutU16(chars, c.height);
    PutU16(chars, static_cast<uint16_t>(c.xoffset));
    PutU16(chars, static_cast<uint16_t>(c.yoffset));
    PutU16(chars, static_cast<uint16_t>(c.xadvance));
    PutU8(chars, c.page);
    PutU8(chars, 15);  // all channels
  }
  PutBlock(out, 4, chars);
  return out;
}

}  // namespace nevrin::data
