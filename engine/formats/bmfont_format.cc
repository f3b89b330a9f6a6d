/*
 * Serialises a BmFont into one byte vector: a signature and version byte, then blocks of types 1
 * to 4. Each block is built in its own buffer first, because its size is written ahead of its
 * contents. Fields carry no tags, so the order and width of the writes are the format itself and
 * cannot be changed without breaking readers.
 */
#include "engine/formats/bmfont_format.h"

#include <string_view>

#include "engine/formats/little_endian.h"

namespace velkor {
namespace {

using Bytes = std::vector<uint8_t>;

void PutU8(Bytes& out, uint32_t value) { out.push_back(static_cast<uint8_t>(value)); }
void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void PutBlock(Bytes& out, uint8_t type, const Bytes& contents) {
  AppendBmFontBlockHeader(out, type, static_cast<uint32_t>(contents.size()));
  out.insert(out.end(), contents.begin(), contents.end());
}

}  // namespace

void AppendBmFontBlockHeader(Bytes& out, uint8_t type, uint32_t size) {
  out.push_back(type);
  AppendLe32(out, size);
}

Bytes EncodeBmFont(const BmFont& font) {
  Bytes out;
  PutText(out, "BMF");
  PutU8(out, 3);

  Bytes info;
  AppendLe16(info, static_cast<uint16_t>(font.font_size));
  PutU8(info, 0x03);     // smooth, unicode
  PutU8(info, 0);        // character set (unused with unicode)
  AppendLe16(info, 100);  // no vertical stretch
  PutU8(info, 1);        // supersampled
  // One padding value serves all four sides.
  for (int i = 0; i < 4; ++i) PutU8(info, font.padding);
  PutU8(info, font.spacing);
  PutU8(info, font.spacing);
  PutU8(info, font.outline);  // file position 22
  PutText(info, font.face_name);
  // The name's length is not stored, so the zero byte marks its end.
  PutU8(info, 0);
  PutBlock(out, 1, info);

  Bytes common;
  AppendLe16(common, font.line_height);
  AppendLe16(common, font.base);
  AppendLe16(common, font.page_width);
  AppendLe16(common, font.page_height);
  AppendLe16(common, static_cast<uint16_t>(font.pages.size()));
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
  // Each record is 20 bytes and no count is written; the block size gives it, 60 bytes for 3
  // characters.
  for (const BmChar& c : font.chars) {
    AppendLe32(chars, c.id);
    AppendLe16(chars, c.x);
    AppendLe16(chars, c.y);
    AppendLe16(chars, c.width);
    AppendLe16(chars, c.height);
    // The cast keeps the bit pattern of negative offsets: -2 becomes 0xFFFE, written FE FF.
    AppendLe16(chars, static_cast<uint16_t>(c.xoffset));
    AppendLe16(chars, static_cast<uint16_t>(c.yoffset));
    AppendLe16(chars, static_cast<uint16_t>(c.xadvance));
    PutU8(chars, c.page);
    PutU8(chars, 15);  // all channels
  }
  PutBlock(out, 4, chars);
  return out;
}

}  // namespace velkor
