// The bitmap font loads through the engine with its page, has a glyph for
// every character on every screen, and the story fits the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/game_data.h"
#include "engine/draw/bitmap_font.h"
#include "game/screen_texts.h"
#include "graphics/graphics_fixtures.h"

namespace nevrin::test {
namespace {

std::vector<uint32_t> CodePoints(const char* text) {
  std::vector<uint32_t> out;
  const char* cursor = text;
  while (uint32_t c = velkor::Utf8NextCodepoint(&cursor)) out.push_back(c);
  return out;
}

class GameFont : public testing::Test {
 protected:
  void SetUp() override {
    velkor::test::LogCapture log;
    font_.Load((DataDirectory() + "/velkor_one_bmf.fnt").c_str());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
  }
  bool HasGlyph(uint32_t c) const {
    return c < font_.glyph_table_.size() && font_.glyph_table_[c] != nullptr &&
           font_.glyph_table_[c]->sprite.HasStorage();
  }
  velkor::BitmapFont font_;
};

TEST_F(GameFont, HasAGlyphForEveryCharacterTheScreensAndTheAlphabetsUse) {
  EXPECT_GT(font_.line_height_, 0);
  EXPECT_GT(font_.outline_, 0);
  for (const char* text : kAllScreenTexts) {
    for (uint32_t c : CodePoints(text)) {
      if (c != '\n') {
        EXPECT_TRUE(HasGlyph(c)) << "U+" << std::hex << c << " in " << text;
      }
    }
  }
  std::vector<uint32_t> alphabet = {0x401, 0x451};
  for (uint32_t c = 0x410; c <= 0x44F; ++c) alphabet.push_back(c);
  for (uint32_t c = 33; c < 127; ++c) alphabet.push_back(c);
  for (uint32_t c : alphabet) EXPECT_TRUE(HasGlyph(c)) << "U+" << std::hex << c;
}

// Screen texts start at x = 30 or 100 on the 1920-pixel-wide screen.
TEST_F(GameFont, EveryScreenTextFitsTheScreenAndLettersHaveInk) {
  for (const char* text : kAllScreenTexts) {
    const velkor::TextSize size = font_.EvaluateSize(text);
    EXPECT_LE(100 + size.width, 1920) << text;
  }
  // A letter's sprite shows white ink inside a darker rim.
  const velkor::Sprite& sprite = font_.glyph_table_[0x416]->sprite;  // Ж
  int white = 0, rim = 0;
  for (int32_t y = 0; y < sprite.Height(); ++y) {
    for (int32_t x = 0; x < sprite.Width(); ++x) {
      const velkor::Rgba p = sprite.Pixels()[y * sprite.Stride() + x];
      if (p.a == 255 && p.r == 255) ++white;
      if (p.a > 128 && p.r < 64) ++rim;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GT(rim, 20);
}

}  // namespace
}  // namespace nevrin::test
