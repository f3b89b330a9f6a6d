// Bitmap font in the binary AngelCode BMFont format (page images as TGA files
// beside the .fnt) and the text layout that both measures and draws UTF-8
// text with line breaks and colour-selection codes.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "engine/draw/sprite.h"

namespace velkor {

// Where the y of a draw call lies relative to the text; x is the left edge.
enum TextAnchor : int32_t {
  kAnchorBottom = 0,         // bottom of the text box, outline margin included
  kAnchorFirstBaseline = 1,  // baseline of the first line
  kAnchorLastBaseline = 2,   // baseline of the last line, less twice the outline
  kAnchorTop = 3,            // top of the text box, outline margin included
};

struct Glyph {
  uint32_t codepoint = 0;
  int32_t advance = 0;
  // Only this character's pixels, with row spans; the pivot puts it on the
  // baseline when drawn at the pen position.
  Sprite sprite;
};

struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
  friend constexpr bool operator==(TextSize, TextSize) = default;
};

class BitmapFont {
 public:
  BitmapFont() = default;
  // The table points into glyphs_: a copy would point into the original.
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;
  BitmapFont(BitmapFont&&) = default;
  BitmapFont& operator=(BitmapFont&&) = default;

  // Replaces the font's contents; any format error is fatal.
  void Load(const char* file_name);
  // Draws UTF-8 text. Codes 1 to 8 select a palette entry (entry 0 when the
  // code is not below the palette's length); with an empty palette every
  // glyph takes `colour`.
  void Draw(Sprite to_sprite, const char* text, int32_t x, int32_t y, TextAnchor anchor, BlendMode mode,
            SampleFilter filter, Rgba colour, std::span<const Rgba> palette) const;
  // Width and height of the text box, outline margin included.
  TextSize EvaluateSize(const char* text) const;

  std::vector<const Glyph*> glyph_table_;  // by code point; null without a glyph
  std::deque<Glyph> glyphs_;               // file order; never moved once the table is built
  int32_t base_ = 0;
  int32_t below_base_ = 0;
  int32_t line_height_ = 0;
  int32_t outline_ = 0;

 private:
  // Lays the text out from (x, y) with no anchor adjustment; draws when
  // to_sprite is given.
  TextSize Layout(const Sprite* to_sprite, const char* text, int64_t x, int64_t y, BlendMode mode,
                  SampleFilter filter, Rgba colour, std::span<const Rgba> palette) const;
};

// The process-wide font the game loads at start-up; empty until then.
BitmapFont& SystemFont();

// The next code point of NUL-terminated UTF-8 text, advancing the cursor past
// it; 0 at the end (cursor unchanged). Bytes that start no well-formed
// sequence are skipped one at a time; overlong forms and surrogates pass.
uint32_t Utf8NextCodepoint(const char** cursor);

}  // namespace velkor
