// Writing binary BMFont files (version 3): the info, common, pages and chars
// blocks, each a type byte and a 32-bit size before its contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

struct BmChar {
  uint32_t id = 0;
  uint16_t x = 0, y = 0;  // top-left corner on the page, y downward
  uint16_t width = 0, height = 0;
  int16_t xoffset = 0, yoffset = 0;  // from the pen and the line's top
  int16_t xadvance = 0;
  uint8_t page = 0;
};

struct BmFont {
  std::string face_name;
  int16_t font_size = 0;
  uint8_t outline = 0;
  uint8_t padding = 0;
  uint8_t spacing = 0;
  uint16_t line_height = 0;
  uint16_t base = 0;
  uint16_t page_width = 0, page_height = 0;
  std::vector<std::string> pages;  // file names, relative to the font file
  std::vector<BmChar> chars;
};

// Appends the type byte and size that open a block of `size` bytes.
void AppendBmFontBlockHeader(std::vector<uint8_t>& out, uint8_t type, uint32_t size);

std::vector<uint8_t> EncodeBmFont(const BmFont& font);

}  // namespace velkor
