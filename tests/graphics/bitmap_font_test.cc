/*
 * Builds binary BMFont files byte by byte, writes them with their TGA pages to a temporary
 * directory, and checks what BitmapFont makes of them: metrics, glyph pixels, text sizes, drawn
 * positions and fatal errors. The contents helpers produce the inside of a block, Block puts a
 * header in front, FontFile joins the blocks, and FontFiles puts the result on disk. The same
 * character records feed both the chars block and the page images, so a glyph cut from the wrong
 * place shows up as wrong pixels. Expected positions are worked out by hand from those records, so
 * changing a record means redoing the numbers in the tests.
 */
#include "engine/draw/bitmap_font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/formats/bmfont_format.h"
#include "engine/present/screen.h"
#include "engine/present/backbuffer_draw.h"
#include "graphics_fixtures.h"

namespace velkor {
namespace {

using namespace std::string_literals;
using test::Bgra;
using test::FilledSprite;
using test::PixelAt;
using test::PutU16;
using test::PutU32;
using test::PutU8;
using test::TempDirectory;
using test::TgaFile;
using test::WriteWholeFile;

}  // namespace

// googletest finds PrintTo by argument-dependent lookup, which does not look inside an unnamed
// namespace. That is why the unnamed namespace is closed before this function and opened again
// after it.
void PrintTo(const TextSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

namespace {

// The two words differ from each other and from the zero background, so BoxOf can find the glyphs
// of one page without picking up the other's.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

// One character as the chars block stores it, in file order; CharsContents adds the channel byte.
// x and y count from the top left corner of the page, and yoffset counts down from the top of the
// line.
struct CharRecord {
  uint32_t id;
  uint32_t x, y, width, height;
  int32_t xoffset, yoffset, xadvance;
  uint32_t page;
};

// 'A' and 'Я' on page 0 (red), 'B' on page 1 (green); line height 20, base 16.
const std::vector<CharRecord> kChars = {
    {'A', 1, 2, 4, 6, 1, 3, 5, 0},
    {'B', 0, 0, 12, 8, 0, 2, 10, 1},
    {0x42F, 8, 0, 3, 3, 0, 0, 4, 0},
};

// A negative size means the true length of the contents. Any other value is written to the header
// as it is while the contents stay the same, so a block can claim a false size. The parameter is
// 64 bits wide so that 0x80000000 stays positive here and is not taken for the default.
std::string Block(uint32_t type, const std::string& contents, int64_t size = -1) {
  std::vector<uint8_t> header;
  velkor::AppendBmFontBlockHeader(header, static_cast<uint8_t>(type),
                                  static_cast<uint32_t>(size < 0 ? contents.size() : size));
  return std::string(header.begin(), header.end()) + contents;
}

// The outline sits at byte 13, after 2 + 11 bytes, and the zero-terminated font name follows it.
// With \"Test Sans\" the contents come to 14 + 10 = 24 bytes.
std::string InfoContents(uint32_t outline) {
  std::string out;
  PutU16(&out, 24);                 // font size
  out += std::string(11, '\0');     // bits, charset, stretch, aa, padding, spacing
  PutU8(&out, outline);
  return out + "Test Sans"s + '\0';
}

// Five 16-bit values and five single bytes, 15 in all. The two fixed 16s are the page width and
// height and match the images Page makes.
std::string CommonContents(uint32_t line_height, uint32_t base, uint32_t pages) {
  std::string out;
  PutU16(&out, line_height);
  PutU16(&out, base);
  PutU16(&out, 16);
  PutU16(&out, 16);
  PutU16(&out, pages);
  out += std::string(5, '\0');
  return out;
}

// Writes 20 bytes a record: 4 for the id, seven 16-bit values, then the page and channel bytes.
std::string CharsContents(const std::vector<CharRecord>& chars) {
  std::string out;
  for (const CharRecord& c : chars) {
    PutU32(&out, c.id);
    PutU16(&out, c.x);
    PutU16(&out, c.y);
    PutU16(&out, c.width);
    PutU16(&out, c.height);
    PutU16(&out, static_cast<uint32_t>(c.xoffset));
    PutU16(&out, static_cast<uint32_t>(c.yoffset));
    PutU16(&out, static_cast<uint32_t>(c.xadvance));
    PutU8(&out, c.page);
    // In BMFont, 15 marks a glyph as present in all four channels.
    PutU8(&out, 15);
  }
  return out;
}

// One kerning record of 10 bytes.
const std::string kKerning = Block(5, std::string(10, '\x01'));

std::string FontFile(uint32_t outline, const std::string& tail = kKerning) {
  // The s suffix matters on the page names: it keeps the zero bytes inside the literal, which a
  // plain C string would end at.
  return "BMF\x03"s + Block(1, InfoContents(outline)) + Block(2, CommonContents(20, 16, 2)) +
         Block(3, "p0.tga\0p1.tga\0"s) + Block(4, CharsContents(kChars)) + tail;
}

// A 16 x 16 page stored top row first, with the given BMFont rectangles filled.
std::string Page(const std::vector<CharRecord>& chars, uint32_t page, uint32_t word) {
  std::vector<uint32_t> pixels(256, 0);
  for (const CharRecord& c : chars) {
    if (c.page != page) continue;
    for (uint32_t y = c.y; y < c.y + c.height; ++y) {
      // There is no bounds check, so the rectangles passed in must lie inside 16 x 16.
      for (uint32_t x = c.x; x < c.x + c.width; ++x) pixels[y * 16 + x] = word;
    }
  }
  std::string data;
  for (uint32_t p : pixels) data += Bgra({p});
  // Bit 5 of the TGA descriptor says that the top row comes first, which matches BMFont's y
  // counting downwards.
  return TgaFile({.width = 16, .height = 16, .descriptor = 0x20}, data);
}

// The font files in a temporary directory, under a folder named `folder`.
class FontFiles {
 public:
  // The pages go beside the .fnt file because its pages block holds bare file names.
  // create_directories also makes nested folders such as fonts.d/v1.2.
  explicit FontFiles(const std::string& fnt, const std::string& folder = "font") : folder_(folder) {
    std::filesystem::create_directories(directory_.path() / folder);
    WriteWholeFile(directory_.path() / folder / "p0.tga", Page(kChars, 0, kRed));
    WriteWholeFile(directory_.path() / folder / "p1.tga", Page(kChars, 1, kGreen));
    WriteWholeFile(directory_.path() / folder / "test.fnt", fnt);
  }
  std::string FontPath() const { return directory_.File(folder_ + "/test.fnt"); }

 private:
  TempDirectory directory_{false};
  std::string folder_;
};

// The FontFiles object is gone by the time the caller gets the font, so the tests work on what
// Load took into memory.
BitmapFont LoadFont(uint32_t outline) {
  FontFiles files(FontFile(outline));
  BitmapFont font;
  font.Load(files.FontPath().c_str());
  return font;
}

// Bounding box of the pixels equal to `word`: {left, bottom, right, top}, inclusive.
std::array<int32_t, 4> BoxOf(const Sprite& sprite, uint32_t word) {
  // The box starts inside out so that the first match sets all four sides. With no match it is
  // returned like that and equals no real box, which makes the comparison fail.
  std::array<int32_t, 4> box = {INT32_MAX, INT32_MAX, -1, -1};
  for (int32_t y = 0; y < sprite.Height(); ++y) {
    for (int32_t x = 0; x < sprite.Width(); ++x) {
      if (PixelAt(sprite, x, y) != word) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST(BitmapFontTest, LoadsGlyphsFromBothPages) {
  const BitmapFont font = LoadFont(2);
  EXPECT_EQ(font.base_, 16);
  EXPECT_EQ(font.line_height_, 20);
  // Line height less base: 20 - 16.
  EXPECT_EQ(font.below_base_, 4);
  EXPECT_EQ(font.outline_, 2);
  ASSERT_EQ(font.glyphs_.size(), 3u);
  // The table is indexed by character id and ends at the highest one here, 0x42F, hence 0x430
  // entries. Ids without a glyph hold null, as 'C' shows.
  ASSERT_EQ(font.glyph_table_.size(), 0x430u);
  EXPECT_EQ(font.glyph_table_['C'], nullptr);
  const Glyph& a = *font.glyph_table_['A'];
  EXPECT_EQ(a.advance, 5);
  EXPECT_EQ(a.sprite.Width(), 4);
  EXPECT_EQ(a.sprite.Height(), 6);
  EXPECT_EQ(a.sprite.PivotX(), -1);
  // The glyph's top is 16 - 3 = 13 rows above the baseline and it is 6 high, so its bottom row is
  // 7 above. The pivot is therefore -7.
  EXPECT_EQ(a.sprite.PivotY(), 3 - 16 + 6);
  EXPECT_EQ(a.sprite.storage_->row_spans_.size(), 6u);
  // 4 x 6 words, all red. Cutting from the page without turning the rows over would give zeros,
  // since A lies in rows 2 to 7 from the top.
  EXPECT_EQ(test::Words(a.sprite), std::vector<uint32_t>(24, kRed));
  EXPECT_EQ(test::Words(font.glyph_table_['B']->sprite), std::vector<uint32_t>(96, kGreen));
}

// A line is as wide as the advances before its last glyph plus that glyph's own width, and the
// outline is added on both sides: \"AB\" is 5 + 12 + 2 * 2 = 21. The widest line counts, and
// xoffset is left out. Height is 20 a line plus 4. \\r\\n and \\n\\r are one break but \\r\\r is
// two, and a break at the very end adds no line.
TEST(BitmapFontTest, MeasuresLinesAndWidths) {
  const BitmapFont font = LoadFont(2);
  // A: advance 5, 4 wide. B: advance 10, 12 wide. Line height 20, outline 2.
  const std::pair<const char*, TextSize> cases[] = {
      {"", {4, 4}},
      {"A", {8, 24}},
      {"B", {16, 24}},
      {"AB", {21, 24}},
      {"A\nB", {16, 44}},
      {"A\r\nB", {16, 44}},
      {"A\n\rB", {16, 44}},
      {"A\n\nB", {16, 64}},
      {"A\r\rB", {16, 64}},
      {"A\n", {8, 24}},
      {"\nA", {8, 44}},
      {"BA\nA", {18, 44}},
      {"AzA", {13, 24}},                   // no glyph for z
      {"A\xF0\x9F\x98\x80" "A", {13, 24}},  // beyond the table
      {"\xC3" "A", {8, 24}},               // a lone lead byte is skipped
      {"\x02" "A\x05", {8, 24}},           // colour codes take no room
      {"\xD0\xAF", {7, 24}},               // U+042F
  };
  for (const auto& [text, size] : cases) {
    EXPECT_EQ(font.EvaluateSize(text), size) << testing::PrintToString(std::string(text));
  }
  // A font that was not loaded measures zero, without even an outline.
  EXPECT_EQ(BitmapFont().EvaluateSize("AB"), (TextSize{0, 0}));
}

TEST(BitmapFontTest, AnchorsPlaceTheFirstLine) {
  const BitmapFont font = LoadFont(2);
  // 'A' spans rows baseline + 7 ... baseline + 12 and columns pen + 1 ... pen + 4.
  const std::pair<TextAnchor, int32_t> cases[] = {
      {kAnchorFirstBaseline, 30},
      {kAnchorTop, 30 - 16 - 2},           // line top at y - outline
      {kAnchorBottom, 30 + 20 - 16 + 2},   // box bottom at y
      {kAnchorLastBaseline, 30 + 4},       // last baseline at y + 2 * outline
      {static_cast<TextAnchor>(7), 30 - 20},
  };
  // The last case passes a value outside the named anchors used here and expects the baseline one
  // line height below y.
  for (const auto& [anchor, baseline] : cases) {
    const Sprite target = FilledSprite(64, 64, 0);
    font.Draw(target, "A", 10, 30, anchor, kBlendAlpha, kSampleNearest, Rgba::FromWord(0xFFFFFFFF), {});
    // The left edge is x + outline + xoffset = 10 + 2 + 1 = 13, and A is 4 wide, so it ends at 16.
    EXPECT_EQ(BoxOf(target, kRed), (std::array<int32_t, 4>{13, baseline + 7, 16, baseline + 12}))
        << "anchor " << anchor;
  }
  // A line break first moves A down one line.
  const Sprite target = FilledSprite(64, 64, 0);
  font.Draw(target, "\nA", 10, 30, kAnchorFirstBaseline, kBlendAlpha, kSampleNearest, Rgba(), {});
  EXPECT_EQ(BoxOf(target, kRed), (std::array<int32_t, 4>{13, 17, 16, 22}));
}

TEST(BitmapFontTest, ColourCodesPickPaletteEntries) {
  const BitmapFont font = LoadFont(0);
  const Rgba palette[] = {Rgba::FromWord(0xFF111111), Rgba::FromWord(0xFF222222), Rgba::FromWord(0xFF333333)};
  const Sprite target = FilledSprite(64, 32, 0);
  // The literals are split because A is a hex digit: \"\\x02A\" would be read as a single escape.
  // With a palette given, text starts in entry 0 and the colour argument is not used.
  font.Draw(target, "A\x02" "A\x05" "A", 0, 0, kAnchorFirstBaseline, kBlendSolid, kSampleNearest,
            Rgba::FromWord(0xFF999999), palette);
  // Pens at 0, 5 and 10; each A covers pen + 1 ... pen + 4.
  EXPECT_EQ(PixelAt(target, 1, 7), 0xFF111111u);
  // Code 2 picks entry 2. Code 5 lies past the three entries, so the next A falls back to entry 0.
  EXPECT_EQ(PixelAt(target, 6, 7), 0xFF333333u);
  EXPECT_EQ(PixelAt(target, 11, 7), 0xFF111111u);
  const Sprite plain = FilledSprite(64, 32, 0);
  // With an empty palette the codes change nothing and still take no room: the second A starts at
  // pen 5, and column 5 between the glyphs stays blank.
  font.Draw(plain, "A\x02" "A", 0, 0, kAnchorFirstBaseline, kBlendSolid, kSampleNearest,
            Rgba::FromWord(0xFF999999), {});
  EXPECT_EQ(PixelAt(plain, 1, 7), 0xFF999999u);
  EXPECT_EQ(PixelAt(plain, 6, 7), 0xFF999999u);
  EXPECT_EQ(PixelAt(plain, 5, 7), 0u);
}

TEST(BitmapFontTest, DrawTextUsesTheSystemFontOnTheBackbuffer) {
  FontFiles files(FontFile(0));
  // SystemFont and CurrentScreen are shared, and this test does not restore them, so later tests
  // find this font and a 64 x 64 backbuffer.
  SystemFont().Load(files.FontPath().c_str());
  Sprite& backbuffer = CurrentScreen()->backbuffer_;
  backbuffer.Create(64, 64);
  DrawText("AB", 0, 10, kAnchorFirstBaseline, Rgba::FromWord(0xFFFFFFFF));
  // The outline is 0, so the pen starts at x = 0: columns 1 to 4, rows 10 + 7 to 10 + 12.
  EXPECT_EQ(BoxOf(backbuffer, kRed), (std::array<int32_t, 4>{1, 17, 4, 22}));
  // B: pen 5, pivot (0, 2 - 16 + 8): rows 16 ... 23.
  EXPECT_EQ(BoxOf(backbuffer, kGreen), (std::array<int32_t, 4>{5, 16, 16, 23}));
  const Sprite dot = FilledSprite(1, 1, 0xFF123456);
  DrawOnBackbuffer(dot, 40, 40, Rgba::FromWord(0xFFFFFFFF));
  EXPECT_EQ(PixelAt(backbuffer, 40, 40), 0xFF123456u);
}

// Only the page's own file name has an extension: a dot in a folder of the
// font's path (an install under /home/a.b/) is no reason to refuse a page.
TEST(BitmapFontTest, LoadsPagesUnderADottedFolder) {
  for (const char* folder : {"a.b", "fonts.d/v1.2"}) {
    FontFiles files(FontFile(2), folder);
    BitmapFont font;
    font.Load(files.FontPath().c_str());
    ASSERT_EQ(font.glyphs_.size(), 3u) << folder;
    // A page that fails to load does not fail the font, so the glyph count alone would prove
    // nothing; the pixels have to be compared.
    EXPECT_EQ(test::Words(font.glyph_table_['A']->sprite), std::vector<uint32_t>(24, kRed)) << folder;
    EXPECT_EQ(test::Words(font.glyph_table_['B']->sprite), std::vector<uint32_t>(96, kGreen)) << folder;
  }
}

// A page image that does not load leaves its glyphs empty, and the log says
// which image, why, and what it costs the text.
TEST(BitmapFontTest, MissingPageLeavesItsGlyphsEmptyAndSaysSo) {
  // One way to spoil p1.tga. The lambdas capture nothing, which lets them convert to plain
  // function pointers. why is empty where the log gives no reason after \"could not be loaded\".
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& page);
    const char* why;  // after "could not be loaded"
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path& page) { std::filesystem::remove(page); },
       ": No such file or directory"},
      {"a folder",
       [](const std::filesystem::path& page) {
         std::filesystem::remove(page);
         std::filesystem::create_directory(page);
       },
       ": Is a directory"},
      {"not a TGA", [](const std::filesystem::path& page) { WriteWholeFile(page, "not an image"); }, ""},
  };
  for (const Case& c : cases) {
    TempDirectory log_folder;
    FontFiles files(FontFile(0));
    const std::filesystem::path page = std::filesystem::path(files.FontPath()).parent_path() / "p1.tga";
    c.spoil(page);
    BitmapFont font;
    StartLogger();
    font.Load(files.FontPath().c_str());
    StopLogger();
    // The glyph keeps its table entry and its advance and lacks just the pixels, so text after it
    // stays in place.
    EXPECT_FALSE(font.glyph_table_['B']->sprite.HasStorage()) << c.name;
    EXPECT_EQ(font.EvaluateSize("AB"), (TextSize{5, 20}));  // B: 0 wide, advance 10: 5 + 10 - 10
    const Sprite target = FilledSprite(32, 32, 0);
    font.Draw(target, "B", 0, 0, kAnchorFirstBaseline, kBlendCopy, kSampleNearest, Rgba(), {});
    EXPECT_EQ(test::Words(target), std::vector<uint32_t>(32 * 32, 0));
    // B is the one character on page 1, hence 1 of 3. HasSubstr compares literally, so the dots in
    // the paths need no escaping.
    EXPECT_THAT(test::ReadWholeFile("log.txt"),
                testing::HasSubstr("Error in BitmapFont::Load. The page image " + page.string() +
                                   " could not be loaded" + c.why + ", so 1 of the font's 3 characters will be blank, "
                                   "file_name: " + files.FontPath() + "\r\n"))
        << c.name;
  }
}

TEST(BitmapFontTest, LaterRecordOfAnIdWinsAndHugeIdsStayOutOfTheTable) {
  std::vector<CharRecord> chars = kChars;
  chars.push_back({'A', 0, 0, 12, 8, 0, 0, 7, 1});
  // A table reaching this id would need 2^32 entries, and the id plus one wraps to 0 in 32 bits.
  // The glyph is stored, but the table still ends at 0x42F.
  chars.push_back({0xFFFFFFFF, 0, 0, 1, 1, 0, 0, 1, 0});
  FontFiles files("BMF\x03"s + Block(1, InfoContents(0)) + Block(2, CommonContents(20, 16, 2)) +
                  Block(3, "p0.tga\0p1.tga\0"s) + Block(4, CharsContents(chars)));
  BitmapFont font;
  font.Load(files.FontPath().c_str());
  EXPECT_EQ(font.glyphs_.size(), 5u);
  EXPECT_EQ(font.glyph_table_.size(), 0x430u);
  // Both records for A are kept as glyphs; the table points to the later one, with advance 7
  // instead of 5.
  EXPECT_EQ(font.glyph_table_['A']->advance, 7);
}

// A font file that must end the process. An empty fnt stands for a file that does not exist.
struct FatalCase {
  const char* name;
  std::string fnt;
  std::string message;  // a regular expression
};

std::vector<FatalCase> FatalCases() {
  const std::string sig = "BMF\x03"s;
  const std::string info = Block(1, InfoContents(0));
  const std::string common = Block(2, CommonContents(20, 16, 2));
  const std::string pages = Block(3, "p0.tga\0p1.tga\0"s);
  const std::string chars = Block(4, CharsContents(kChars));
  const std::string whole = sig + info + common + pages + chars + kKerning;
  // Blocks before the faulty one are valid, so an earlier check cannot end the load first. The
  // number in \"Unexpected block type\" is the type wanted at that place, not the one found.
  // Several size cases are one byte short: 14 of 15 for common, 19 of 20 for chars, 9 of 10 for
  // kerning. In the pixel case C is cut to the page first, 15 x 16 = 240, so the sum is 256 + 256
  // + 240 = 752.
  std::vector<FatalCase> cases = {
      {"info type", sig + Block(2, InfoContents(0)), "Unexpected block type 1"},
      {"info size", sig + Block(1, InfoContents(0).substr(0, 13)), "Info block is too small"},
      {"common type", sig + info + Block(3, CommonContents(20, 16, 2)), "Unexpected block type 2"},
      {"common size", sig + info + Block(2, CommonContents(20, 16, 2).substr(0, 14)), "Common block is too small"},
      {"pages type", sig + info + common + Block(4, "p0.tga\0"s), "Unexpected block type 3"},
      {"pages size 0", sig + info + common + Block(3, ""), "Pages block is too small"},
      {"pages size negative", sig + info + common + Block(3, "p0.tga\0"s, 0x80000000LL),
       "Pages block is too small"},
      {"page name too long", sig + info + common + Block(3, std::string(4096, 'n') + '\0' + "p1.tga\0"s),
       "File name is too long: nnnn"},
      {"chars type", sig + info + common + pages + Block(5, CharsContents(kChars)), "Unexpected block type 4"},
      {"chars size", sig + info + common + pages + Block(4, std::string(19, '\0')), "Chars block is too small"},
      {"char on a missing page", sig + info + common + pages + Block(4, CharsContents({{'A', 0, 0, 1, 1, 0, 0, 1, 2}})),
       "Chars block refers to a missing page"},
      {"trailing block of another type", sig + info + common + pages + chars + Block(6, std::string(10, '\0')),
       "Unexpected block type 5"},
      {"kerning size", sig + info + common + pages + chars + Block(5, std::string(9, '\0')),
       "KerningPair block is too small"},
      {"page names beyond the file", sig + info + common + Block(3, "p0.tga"s), "Pages block is truncated"},
      // What a font may ask of memory: eight pages, and glyphs holding no
      // more pixels than the pages (here two 16 x 16 pages, 512 pixels).
      {"nine pages", sig + info + Block(2, CommonContents(20, 16, 9)) + Block(3, std::string(9, '\0')),
       "Too many pages: 9, at most 8 are read"},
      {"glyphs larger than their pages",
       sig + info + common + pages +
           Block(4, CharsContents({{'A', 0, 0, 16, 16, 0, 0, 1, 0},
                                   {'B', 0, 0, 16, 16, 0, 0, 1, 1},
                                   {'C', 1, 0, 65535, 65535, 0, 0, 1, 0}})),
       "Chars block's glyphs hold more pixels than its pages: 752 > 512 by character 3 of 3"},
      {"missing file", "", "Error in ReadFile. Can't open the file, file_name: .*nothing.fnt"},
  };
  // Files that end inside each block.
  const std::pair<size_t, const char*> cuts[] = {
      {2, "Info"},
      {sig.size() + 3, "Info"},
      {sig.size() + 20, "Info"},
      {sig.size() + info.size(), "Common"},
      {sig.size() + info.size() + 7, "Common"},
      {sig.size() + info.size() + common.size() + 9, "Pages"},
      {sig.size() + info.size() + common.size() + pages.size() + 3, "Chars"},
      {sig.size() + info.size() + common.size() + pages.size() + 30, "Chars"},
      {whole.size() - kKerning.size() + 2, "KerningPair"},
      {whole.size() - 1, "KerningPair"},
  };
  // No cut falls exactly in front of the kerning block, because a font without one is valid. A cut
  // inside the signature is reported as a truncated info block.
  for (const auto& [length, block] : cuts) {
    cases.push_back({block, whole.substr(0, length), std::string(block) + " block is truncated"});
  }
  return cases;
}

// 2,000 records claiming 65535 x 65535 at the same place are all cut to the
// whole page: one copy of it serves them all, each with its own pivot.
TEST(BitmapFontTest, CharactersWithTheSameRectangleShareItsCopy) {
  std::vector<CharRecord> chars;
  for (uint32_t i = 0; i < 2000; ++i) chars.push_back({0x400 + i, 0, 0, 65535, 65535, int32_t(i % 7), 0, 10, 0});
  FontFiles files("BMF\x03"s + Block(1, InfoContents(0)) + Block(2, CommonContents(20, 16, 2)) +
                  Block(3, "p0.tga\0p1.tga\0"s) + Block(4, CharsContents(chars)));
  BitmapFont font;
  font.Load(files.FontPath().c_str());
  // 2,000 separate copies of 256 pixels would far exceed the 256 x 2 the pages allow, so loading
  // at all shows that a shared copy is counted once.
  ASSERT_EQ(font.glyphs_.size(), 2000u);
  const Glyph& first = font.glyphs_.front();
  EXPECT_EQ(first.sprite.Width(), 16);
  EXPECT_EQ(first.sprite.Height(), 16);
  for (const Glyph& glyph : font.glyphs_) ASSERT_EQ(glyph.sprite.storage_, first.sprite.storage_);
  // Glyphs keep file order, so glyph 3 has xoffset 3 % 7 = 3. The pivot belongs to the glyph and
  // not to the shared storage.
  EXPECT_EQ(font.glyphs_[3].sprite.PivotX(), -3);
  EXPECT_EQ(font.glyphs_[4].sprite.PivotX(), -4);
}

TEST(BitmapFontDeathTest, APageLargerThanAFontNeedsIsFatal) {
  const std::string fnt = "BMF\x03"s + Block(1, InfoContents(0)) + Block(2, CommonContents(20, 16, 1)) +
                          Block(3, "wide.tga\0"s) + Block(4, CharsContents({{'A', 0, 0, 1, 1, 0, 0, 1, 0}}));
  FontFiles files(fnt);
  const std::string folder = std::filesystem::path(files.FontPath()).parent_path().string();
  // A blank image (type 0) of 2049 x 2: no pixel data needed.
  WriteWholeFile(folder + "/wide.tga", test::TgaFile({.image_type = 0, .width = 2049, .height = 2}, ""));
  EXPECT_EXIT(BitmapFont().Load(files.FontPath().c_str()), testing::ExitedWithCode(1),
              "Page image is too large: .*/font/wide\\.tga is 2049 x 2, at most 2048 x 2048, file_name: ");
}

TEST(BitmapFontDeathTest, FormatErrorsAreFatal) {
  for (const FatalCase& c : FatalCases()) {
    FontFiles files(c.fnt);
    // The missing file's path is the real one with \"nothing.fnt\" added to its end, a name that
    // FontFiles does not write.
    const std::string path = c.fnt.empty() ? files.FontPath() + "nothing.fnt" : files.FontPath();
    // Every format error names the font file after its text.
    const std::string message = c.fnt.empty() ? c.message : c.message + ".*, file_name: .*/font/test\\.fnt\n";
    // Load ends the child process that EXPECT_EXIT starts, so the loop goes on to the next case.
    // The message has to match just a part of the error output.
    EXPECT_EXIT(BitmapFont().Load(path.c_str()), testing::ExitedWithCode(1), message) << c.name;
  }
}

}  // namespace
}  // namespace velkor
