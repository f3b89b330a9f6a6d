// bake_font: rasterises a TrueType font with FreeType into the binary BMFont
// file the engine reads, with white glyphs in a dark outline on 32-bit TGA
// pages beside it.
//
//   bake_font --font FILE.ttf --out DIR/velkor_one_bmf.fnt
//
// The pixel size is the largest (up to 34) at which every line of the intro
// story fits the screen's text width.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/formats/bmfont_format.h"
#include "engine/formats/utf8.h"
#include "game/screen_texts.h"
#include "tools/datakit/image.h"
#include "tools/datakit/pack_writer.h"

namespace nevrin::data {
namespace {

// Rim width on each side: a glyph with ink grows by 4 pixels in width and in height.
constexpr int kOutline = 2;
constexpr int kLargestSize = 34;
constexpr int kSmallestSize = 22;
// Story lines are drawn from x = 100 on a 1920-wide screen, with a margin.
constexpr int kMaxLineWidth = 1820;
constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 512;
constexpr int kGap = 2;  // free pixels between glyphs on a page

// Decodes UTF-8 (the texts are ours, so well formed) into code points.
std::vector<uint32_t> DecodeUtf8(const char* text) {
  std::vector<uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const int length = velkor::Utf8SequenceLength(*p);
    uint32_t c = velkor::Utf8LeadBits(*p, length);
    ++p;
    // Each continuation byte adds six bits: 0xD0 0x90 gives 0x10, then 0x10 << 6 | 0x10 = 0x410.
    // The loop also stops at the terminating zero, which is no continuation byte, so a cut
    // sequence is not read past its end.
    for (int extra = length - 1; extra > 0 && velkor::IsUtf8Continuation(*p); --extra, ++p) c = c << 6 | (*p & 0x3F);
    out.push_back(c);
  }
  return out;
}

// A set, so a repeated character is baked once and the ids come out ascending. The font must have
// every one of them, or main stops.
std::set<uint32_t> WantedCodePoints() {
  std::set<uint32_t> wanted;
  for (uint32_t c = 32; c < 127; ++c) wanted.insert(c);
  for (uint32_t c = 0x410; c <= 0x44F; ++c) wanted.insert(c);
  // The capital and small Ё lie outside the Cyrillic range above, so they are listed here with the
  // punctuation.
  for (uint32_t c : {0x401u, 0x451u, 0xABu, 0xBBu, 0x2014u, 0x2013u, 0x2026u, 0x2116u, 0xB0u}) wanted.insert(c);
  for (const char* text : nevrin::kAllScreenTexts) {
    for (uint32_t c : DecodeUtf8(text)) {
      // Line breaks and other control characters have no picture, and asking the font for them
      // could fail the bake.
      if (c >= 32) wanted.insert(c);
    }
  }
  return wanted;
}

// One baked character. For a glyph with ink, left and top already allow for the rim, so they place
// the whole image.
struct Glyph {
  uint32_t id = 0;
  int advance = 0;
  int left = 0, top = 0;  // bitmap placement from FreeType (top: above the baseline)
  Image image;            // with the outline, row 0 at the top while baking
};

// White glyph over a dark rim of `kOutline` pixels, straight alpha.
Image Outlined(const FT_Bitmap& bitmap) {
  const int w = static_cast<int>(bitmap.width) + 2 * kOutline, h = static_cast<int>(bitmap.rows) + 2 * kOutline;
  std::vector<float> fill(static_cast<size_t>(w) * h, 0.0f), rim(fill.size(), 0.0f);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    for (unsigned x = 0; x < bitmap.width; ++x) {
      // Rows are pitch bytes apart, which can be more than the width; each byte is a coverage from
      // 0 to 255.
      fill[(y + kOutline) * w + x + kOutline] = bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -kOutline; dy <= kOutline; ++dy) {
        for (int dx = -kOutline; dx <= kOutline; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          // Makes the rim round with a soft edge: an offset of 1 pixel counts fully, 2 pixels
          // straight count 0.5, and the corner at 2.83 counts nothing.
          const float reach = std::clamp(kOutline + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
          best = std::max(best, fill[sy * w + sx] * reach);
        }
      }
      rim[y * w + x] = best;
    }
  }
  Image image(w, h);
  for (int i = 0; i < w * h; ++i) {
    // Lays the white glyph over a black rim, then divides by the alpha because the colour is not
    // premultiplied. With g = 0.5 and a full rim, a is 1 and grey is 128; where g is 0 only black
    // is left.
    const float g = fill[i], a = g + rim[i] * (1 - g);
    const uint8_t grey = a > 0 ? static_cast<uint8_t>(std::lround(255 * g / a)) : 0;
    image.pixels_[i] = {grey, grey, grey, static_cast<uint8_t>(std::lround(255 * a))};
  }
  return image;
}

// Renders at the size last set on the face, so main must call FT_Set_Pixel_Sizes first.
bool Rasterise(FT_Face face, uint32_t id, Glyph& glyph) {
  if (FT_Load_Char(face, id, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  glyph.id = id;
  // The advance is in 1/64 pixel; adding 32 rounds to the nearest, so 650 (10.16) gives 10 and 672
  // (10.5) gives 11.
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.left = slot->bitmap_left - kOutline;
  glyph.top = slot->bitmap_top + kOutline;
  if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) {
    // An outlined glyph is at least 5 by 5, so a 1 by 1 image can mean blank; main tests for that
    // size when it sets yoffset.
    glyph.image = Image(1, 1);  // blank (space): a transparent pixel
    glyph.left = 0;
    glyph.top = 0;
  } else {
    glyph.image = Outlined(slot->bitmap);
  }
  return true;
}

// Width the engine gives a line: advances, except the last glyph's image.
int LineWidth(const std::vector<uint32_t>& line, const std::vector<Glyph>& glyphs) {
  int width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto it = std::find_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.id == line[i]; });
    if (it == glyphs.end()) continue;
    // The last glyph counts up to its image's right edge. Two glyphs with advance 10, left -1 and
    // width 14 give 10 + 13 = 23.
    width += i + 1 == line.size() ? it->left + it->image.width_ : it->advance;
  }
  return width;
}

int WidestStoryLine(const std::vector<Glyph>& glyphs) {
  int widest = 0;
  std::vector<uint32_t> line;
  for (uint32_t c : DecodeUtf8(nevrin::kStoryText)) {
    if (c == '\n') {
      widest = std::max(widest, LineWidth(line, glyphs));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // No line break need follow the last line, so it is measured after the loop.
  return std::max(widest, LineWidth(line, glyphs));
}

}  // namespace
}  // namespace nevrin::data

int main(int argc, char** argv) {
  using namespace nevrin::data;
  std::string font_path, out_path;
  // Takes flags and values in pairs; unknown pairs are skipped, and so is a last flag without a
  // value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--font") font_path = argv[i + 1];
    if (arg == "--out") out_path = argv[i + 1];
  }
  if (font_path.empty() || out_path.empty()) {
    std::fprintf(stderr, "usage: bake_font --font FILE.ttf --out DIR/NAME.fnt\n");
    return 2;
  }
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "bake_font: cannot open the font %s\n", font_path.c_str());
    return 1;
  }
  const std::set<uint32_t> wanted = WantedCodePoints();
  std::vector<Glyph> glyphs;
  int size = kLargestSize;
  // Rounded advances do not shrink in exact proportion, so each size is rasterised and measured
  // afresh. On leaving the loop, the glyphs and the face's metrics both belong to the chosen size.
  for (;; --size) {
    FT_Set_Pixel_Sizes(face, 0, size);
    glyphs.clear();
    for (uint32_t id : wanted) {
      Glyph glyph;
      // Index 0 means the font lacks the character; without this test FreeType would render its
      // missing-glyph picture instead.
      if (FT_Get_Char_Index(face, id) == 0 || !Rasterise(face, id, glyph)) {
        std::fprintf(stderr, "bake_font: the font has no glyph for U+%04X\n", id);
        return 1;
      }
      glyphs.push_back(std::move(glyph));
    }
    if (WidestStoryLine(glyphs) <= kMaxLineWidth) break;
    if (size == kSmallestSize) {
      std::fprintf(stderr, "bake_font: the story does not fit %d px even at %d px\n", kMaxLineWidth, size);
      return 1;
    }
  }

  velkor::BmFont font;
  font.face_name = std::string(face->family_name ? face->family_name : "font");
  font.font_size = static_cast<int16_t>(size);
  font.outline = kOutline;
  // Metrics are in 1/64 pixel and round up here: 2500 (39.06) gives 40.
  font.line_height = static_cast<uint16_t>((face->size->metrics.height + 63) >> 6);
  font.base = static_cast<uint16_t>((face->size->metrics.ascender + 63) >> 6);
  font.page_width = kPageWidth;
  font.page_height = kPageHeight;

  // Tallest first packs the shelves tightly.
  std::vector<size_t> order(glyphs.size());
  // Sorts indices, not glyphs, so that glyphs and font.chars keep their ascending ids. The stable
  // sort leaves equal heights in id order.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return glyphs[a].image.height_ > glyphs[b].image.height_; });
  std::vector<Image> pages;
  // x and y are the next free corner, and shelf is the tallest image in the current row.
  int x = kGap, y = kGap, shelf = 0;
  font.chars.resize(glyphs.size());
  for (size_t k : order) {
    const Glyph& g = glyphs[k];
    // At x = 1000 a 30-pixel glyph would need 1032 of the 1024 columns, so it starts a new row
    // below the tallest image of this one.
    if (x + g.image.width_ + kGap > kPageWidth) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    if (pages.empty() || y + g.image.height_ + kGap > kPageHeight) {
      pages.emplace_back(kPageWidth, kPageHeight);
      x = kGap;
      y = kGap;
      shelf = 0;
    }
    // Taken after the page check, because adding a page can move the earlier ones in memory.
    Image& page = pages.back();
    // Pages are stored bottom-up; y here counts from the top, as BMFont does.
    for (int gy = 0; gy < g.image.height_; ++gy) {
      // Turns the rows over: with y = 2, the glyph's top row goes to page row 512 - 1 - 2 = 509.
      for (int gx = 0; gx < g.image.width_; ++gx) page.At(x + gx, kPageHeight - 1 - (y + gy)) = g.image.At(gx, gy);
    }
    // Stored under the glyph's own index, not its packing order.
    velkor::BmChar& c = font.chars[k];
    c.id = g.id;
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    c.width = static_cast<uint16_t>(g.image.width_);
    c.height = static_cast<uint16_t>(g.image.height_);
    c.xoffset = static_cast<int16_t>(g.left);
    // Distance from the top of the line down to the image: base 32 and top 26 give 6.
    c.yoffset = static_cast<int16_t>(g.image.width_ == 1 && g.image.height_ == 1 ? 0 : font.base - g.top);
    c.xadvance = static_cast<int16_t>(g.advance);
    c.page = static_cast<uint8_t>(pages.size() - 1);
    x += g.image.width_ + kGap;
    shelf = std::max(shelf, g.image.height_);
  }

  const std::filesystem::path out(out_path);
  const std::string stem = out.stem().string();
  for (size_t i = 0; i < pages.size(); ++i) {
    // The font records bare names, such as NAME_0.tga, so the pages must stay in the same
    // directory as the .fnt file.
    const std::string name = stem + "_" + std::to_string(i) + ".tga";
    font.pages.push_back(name);
    if (!WriteFileAtomically((out.parent_path() / name).string(), EncodeTga(pages[i]))) {
      std::fprintf(stderr, "bake_font: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  // Written last, so a page that fails to write ends the run before the font file that names it is
  // replaced.
  if (!WriteFileAtomically(out_path, velkor::EncodeBmFont(font))) {
    std::fprintf(stderr, "bake_font: cannot write %s\n", out_path.c_str());
    return 1;
  }
  std::printf("bake_font: %zu glyphs at %d px on %zu page(s), widest story line %d px\n", glyphs.size(), size,
              pages.size(), WidestStoryLine(glyphs));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
