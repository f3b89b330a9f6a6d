#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <tuple>

#include "engine/draw/blit.h"
#include "graphics_fixtures.h"

namespace velkor {
namespace {

using test::FilledSprite;
using test::MakeSprite;
using test::NoiseSprite;
using test::PixelAt;
using test::SetPixel;
using test::Words;

enum class Path { kRowSpans, kGeneral };

struct BlendCase {
  const char* name;
  BlendMode mode;
  SampleFilter filter;
  Path path;
  uint32_t source;
  uint32_t destination;
  uint32_t colour;
  uint32_t expected;
};

// One source pixel onto one destination pixel. The row-span path needs the
// source's spans; a source pixel of alpha 0 then lies outside its row's span.
uint32_t BlendOne(const BlendCase& c) {
  Sprite source = MakeSprite({{c.source}});
  if (c.path == Path::kRowSpans) source.ComputeRowSpans();
  const Sprite destination = MakeSprite({{c.destination}});
  source.Draw(destination, 0, 0, c.mode, c.filter, Rgba::FromWord(c.colour));
  return PixelAt(destination, 0, 0);
}

TEST(BlitTest, CombinesEachModeBitForBit) {
  constexpr auto kSpans = Path::kRowSpans;
  constexpr auto kGeneral = Path::kGeneral;
  const BlendCase cases[] = {
      {"copy takes all four bytes", kBlendCopy, kSampleNearest, kGeneral, 0x12345678, 0xFFFFFFFF, 0, 0x12345678},
      {"copy of a transparent pixel", kBlendCopy, kSampleNearest, kGeneral, 0x00ABCDEF, 0xFFFFFFFF, 0, 0x00ABCDEF},
      {"alpha 128 over red 0 gives 127 and alpha 0", kBlendAlpha, kSampleNearest, kGeneral, 0x800000FF, 0xFF000000,
       0, 0x0000007F},
      {"alpha 255 copies with its alpha", kBlendAlpha, kSampleNearest, kSpans, 0xFF336699, 0x80112233, 0,
       0xFF336699},
      {"alpha 0 leaves the destination", kBlendAlpha, kSampleNearest, kGeneral, 0x00FFFFFF, 0x80112233, 0,
       0x80112233},
      {"alpha lanes stay apart", kBlendAlpha, kSampleNearest, kGeneral, 0x40FF00FF, 0xFF00FF00, 0, 0x003FBE3F},
      {"tint white keeps an opaque pixel, alpha 255 on row spans", kBlendTint, kSampleNearest, kSpans,
       0xFF336699, 0, 0xFFFFFFFF, 0xFF336699},
      {"tint white keeps an opaque pixel, alpha 0 on the general path", kBlendTint, kSampleNearest, kGeneral,
       0xFF336699, 0, 0xFFFFFFFF, 0x00336699},
      {"tint half alpha: red and blue by K, green by K + 1", kBlendTint, kSampleNearest, kGeneral, 0x80FFFFFF,
       0xFF000000, 0xFF808080, 0x003F403F},
      {"tint half alpha, white colour: red and blue by K (126), green by K + 1 (127)", kBlendTint, kSampleNearest,
       kGeneral, 0x80FFFFFF, 0xFF000000, 0xFFFFFFFF, 0x007E7F7E},
      {"tint with colour alpha 0 leaves the destination", kBlendTint, kSampleNearest, kGeneral, 0xFFFFFFFF,
       0x11223344, 0x00FFFFFF, 0x11223344},
      {"add saturates at 255 and writes alpha 255", kBlendAdd, kSampleNearest, kGeneral, 0xFF0000C8, 0x00000064,
       0, 0xFF0000FF},
      {"add ignores the source alpha", kBlendAdd, kSampleNearest, kGeneral, 0x00102030, 0x00010203, 0,
       0xFF112233},
      {"solid opaque writes the colour exactly", kBlendSolid, kSampleNearest, kGeneral, 0xFF123456, 0xFF00FF00,
       0xFF0000FF, 0xFF0000FF},
      {"solid with colour alpha 127 weighs 127", kBlendSolid, kSampleNearest, kGeneral, 0xFF123456, 0xFF00FF00,
       0x7F0000FF, 0x00007F7E},
      {"premultiplied opaque copies", kBlendPremultiplied, kSampleNearest, kGeneral, 0xFF102030, 0xFFFFFFFF, 0,
       0xFF102030},
      {"premultiplied red wraps and its carry ripples into blue", kBlendPremultiplied, kSampleNearest, kGeneral,
       0x800000C8, 0x008100C8, 0, 0x0040002B},
      {"premultiplied green wraps", kBlendPremultiplied, kSampleNearest, kGeneral, 0x8000C800, 0x0000FA00, 0,
       0x00004400},
      {"bilinear of one opaque white pixel is 253", kBlendCopy, kSampleBilinear, kGeneral, 0xFFFFFFFF, 0, 0,
       0xFDFDFDFD},
      {"bilinear alpha never takes the opaque case", kBlendAlpha, kSampleBilinear, kGeneral, 0xFFFFFFFF,
       0xFF000000, 0, 0x00FAFAFA},
      {"row spans never filter", kBlendCopy, kSampleBilinear, kSpans, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF},
  };
  for (const BlendCase& c : cases) {
    EXPECT_EQ(BlendOne(c), c.expected) << c.name;
  }
}

TEST(BlitTest, AddWritesAlphaInsideTheSpanEvenForTransparentPixels) {
  Sprite source = MakeSprite({{0xFF000010, 0x00000010, 0xFF000010, 0x00000010}});
  source.ComputeRowSpans();  // {0, 3}: the last pixel is outside
  const Sprite destination = FilledSprite(4, 1, 0x00000001);
  source.Draw(destination, 0, 0, kBlendAdd, kSampleNearest, Rgba());
  EXPECT_EQ(Words(destination), (std::vector<uint32_t>{0xFF000011, 0xFF000011, 0xFF000011, 0x00000001}));
}

// Straight from the per-channel form, for checking whole rows (the row
// combine works on several pixels at once).
uint32_t AlphaReference(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t sc = (s >> (8 * c)) & 255, dc = (d >> (8 * c)) & 255;
    out |= ((dc * (255 - a) + sc * a) >> 8) << (8 * c);
  }
  return out;
}

TEST(BlitTest, AlphaRowsMatchThePerChannelFormula) {
  for (int32_t width : {1, 3, 4, 7, 33}) {
    Sprite source = NoiseSprite(width, 5, 7u + width);
    source.ComputeRowSpans();
    const Sprite destination = NoiseSprite(width + 6, 9, 99u + width, false);
    const std::vector<uint32_t> before = Words(destination);
    source.Draw(destination, 2, 3, kBlendAlpha, kSampleNearest, Rgba());
    for (int32_t y = 0; y < destination.Height(); ++y) {
      for (int32_t x = 0; x < destination.Width(); ++x) {
        uint32_t expected = before[y * destination.Width() + x];
        const int32_t sx = x - 2, sy = y - 3;
        const RowSpan span = sy >= 0 && sy < 5 ? source.storage_->row_spans_[sy] : RowSpan{};
        if (sx >= span.first && sx < span.end) expected = AlphaReference(PixelAt(source, sx, sy), expected);
        ASSERT_EQ(PixelAt(destination, x, y), expected) << "width " << width << " at " << x << ", " << y;
      }
    }
  }
}

// Draws a 4 x 3 created sprite (no spans, every pixel visited) at many
// positions around a 6 x 5 destination and checks every destination pixel.
TEST(BlitTest, ClipsAtEveryEdgeAndFarOff) {
  const Sprite source = NoiseSprite(4, 3, 5, false);
  const std::tuple<int32_t, int32_t> positions[] = {
      {0, 0},   {2, 1},   {-1, 0},  {-3, 2},  {-4, 0},  {4, 1},   {5, 2},         {6, 0},
      {1, -1},  {1, -2},  {1, -3},  {1, 3},   {1, 4},   {1, 5},   {-2, -2},       {4, 4},
      {-3, 4},  {5, -2},  {INT_MIN, 0}, {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}, {INT_MIN, INT_MAX},
      {INT_MAX - 1, INT_MAX - 1},
  };
  for (const auto& [to_x, to_y] : positions) {
    const Sprite destination = FilledSprite(6, 5, 0x01010101);
    source.Draw(destination, to_x, to_y, kBlendCopy, kSampleNearest, Rgba());
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        const int64_t sx = int64_t{x} - to_x, sy = int64_t{y} - to_y;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
        const uint32_t expected = inside ? PixelAt(source, static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                                         : 0x01010101u;
        ASSERT_EQ(PixelAt(destination, x, y), expected) << "drawn at " << to_x << ", " << to_y;
      }
    }
  }
}

TEST(BlitTest, FastPathVisitsOnlyTheSpansOfTheVisibleRows) {
  // 10 x 10 with opaque pixels in columns 2..8 of even rows only.
  Sprite source;
  source.Create(10, 10);
  for (int32_t y = 0; y < 10; y += 2) {
    for (int32_t x = 2; x <= 8; ++x) SetPixel(source, x, y, 0xFF000000u | (y << 8) | x);
  }
  source.ComputeRowSpans();
  const Sprite destination = FilledSprite(5, 5, 0x01010101);
  source.Draw(destination, -3, 2, kBlendCopy, kSampleNearest, Rgba());
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const int32_t sy = y - 2, sx = x + 3;
      const bool drawn = sy >= 0 && sy % 2 == 0 && sx <= 8;
      EXPECT_EQ(PixelAt(destination, x, y), drawn ? PixelAt(source, sx, sy) : 0x01010101u) << x << ", " << y;
    }
  }
}

TEST(BlitTest, PivotLandsOnThePosition) {
  Sprite source = FilledSprite(3, 3, 0xFF0000FF);
  source.SetPivot(5, 5);
  for (bool spans : {false, true}) {
    if (spans) source.ComputeRowSpans();
    const Sprite destination = FilledSprite(4, 4, 0);
    source.Draw(destination, 5, 5, kBlendCopy, kSampleNearest, Rgba());
    EXPECT_EQ(PixelAt(destination, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(destination, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(destination, 3, 3), 0u);
  }
}

// A whole storage with spans takes the fast path; the same pixels in a view
// of a larger storage take the general path. For the modes that leave the
// destination alone under alpha 0 both must agree everywhere, clipped or not.
TEST(BlitTest, FastAndGeneralPathsAgreeAtEqualSize) {
  Sprite whole = NoiseSprite(9, 7, 3);
  whole.ComputeRowSpans();
  Sprite larger;
  larger.Create(11, 9);
  whole.Draw(larger, 1, 1, kBlendCopy, kSampleNearest, Rgba());  // spans skip some alpha-0 pixels
  Sprite view;
  view.Reference(larger, 1, 1, 9, 7);
  view.SetPivot(2, 3);
  whole.SetPivot(2, 3);
  // The view's alpha-0 pixels outside spans are transparent black, which the
  // blending modes leave alone like skipped pixels.
  const BlendMode modes[] = {kBlendAlpha, kBlendSolid, kBlendPremultiplied};
  const std::tuple<int32_t, int32_t> positions[] = {{4, 4}, {-3, 2}, {0, -4}, {12, 9}, {7, -1}, {-5, -5}};
  for (BlendMode mode : modes) {
    for (const auto& [x, y] : positions) {
      const Sprite by_spans = NoiseSprite(10, 8, 11, false);
      const Sprite by_rows = NoiseSprite(10, 8, 11, false);
      whole.Draw(by_spans, x, y, mode, kSampleNearest, Rgba::FromWord(0xC0123456));
      view.Draw(by_rows, x, y, mode, kSampleNearest, Rgba::FromWord(0xC0123456));
      EXPECT_EQ(Words(by_spans), Words(by_rows)) << "mode " << mode << " at " << x << ", " << y;
    }
  }
}

TEST(BlitTest, CreatedSpriteCopiesTransparentPixelsToo) {
  const Sprite source = MakeSprite({{0x00123456, 0xFF000000}});
  const Sprite destination = FilledSprite(2, 1, 0xFFFFFFFF);
  source.Draw(destination, 0, 0, kBlendCopy, kSampleNearest, Rgba());
  EXPECT_EQ(Words(destination), (std::vector<uint32_t>{0x00123456, 0xFF000000}));
}

TEST(BlitTest, BilinearMixesLaterPixelsWithTheirLowerLeftNeighbours) {
  // Equal size: column 0 / row 0 use weight 0, later ones weight 128.
  const Sprite source = MakeSprite({{0xFF000000, 0xFF0000FF}, {0xFF000000, 0xFF0000FF}});
  const Sprite destination = FilledSprite(2, 2, 0);
  source.Draw(destination, 0, 0, kBlendCopy, kSampleBilinear, Rgba());
  // Red at column 1: (255 * 255 * 128) >> 16 = 127; alpha (255 * 65025) >> 16 = 253.
  EXPECT_EQ(PixelAt(destination, 0, 0), 0xFD000000u);
  EXPECT_EQ(PixelAt(destination, 1, 0), 0xFD00007Fu);
  // Row 1 mixes rows 0 and 1 (equal here) at weight 128: the same result.
  EXPECT_EQ(PixelAt(destination, 1, 1), 0xFD00007Fu);
}

TEST(BlitTest, GeneralPathScalesInFixedPoint) {
  const Sprite source = MakeSprite({{1, 2}, {3, 4}});
  const Sprite destination = FilledSprite(5, 5, 0xEEEEEEEE);
  GetBlitRoutine(kBlendCopy, kSampleNearest)(destination, 0, 0, 4, 4, source, 2, 2, Rgba());
  EXPECT_EQ(Words(destination), (std::vector<uint32_t>{1, 1, 2, 2, 0xEEEEEEEE,  //
                                                        1, 1, 2, 2, 0xEEEEEEEE,  //
                                                        3, 3, 4, 4, 0xEEEEEEEE,  //
                                                        3, 3, 4, 4, 0xEEEEEEEE,  //
                                                        0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE,
                                                        0xEEEEEEEE}));
  // Halving picks every second source pixel.
  const Sprite big = NoiseSprite(8, 8, 21, false);
  const Sprite small = FilledSprite(4, 4, 0);
  GetBlitRoutine(kBlendCopy, kSampleNearest)(small, 0, 0, 4, 4, big, 8, 8, Rgba());
  EXPECT_EQ(PixelAt(small, 3, 2), PixelAt(big, 6, 4));
  // 7 rows onto 4 step 1.75 rows: a whole row and a fraction whose carry
  // adds one (rows 0, 1, 3, 5), also from a first row cut off below.
  const Sprite column = MakeSprite({{1}, {2}, {3}, {4}, {5}, {6}, {7}});
  for (const int32_t to_y : {0, -1}) {
    const Sprite out = FilledSprite(1, 4, 0);
    GetBlitRoutine(kBlendCopy, kSampleNearest)(out, 0, to_y, 1, 4, column, 1, 7, Rgba());
    const std::vector<uint32_t> expected =
        to_y == 0 ? std::vector<uint32_t>{1, 2, 4, 6} : std::vector<uint32_t>{2, 4, 6, 0};
    EXPECT_EQ(Words(out), expected) << "to_y " << to_y;
  }
}

TEST(BlitTest, NothingIsDrawnForBadArguments) {
  const Sprite source = FilledSprite(2, 2, 0xFFFFFFFF);
  const Sprite destination = FilledSprite(2, 2, 0);
  source.Draw(destination, 0, 0, kBlendCopy, static_cast<SampleFilter>(2), Rgba());
  source.Draw(destination, 0, 0, static_cast<BlendMode>(6), kSampleNearest, Rgba());
  source.Draw(destination, 0, 0, static_cast<BlendMode>(-1), kSampleNearest, Rgba());
  Sprite().Draw(destination, 0, 0, kBlendCopy, kSampleNearest, Rgba());
  source.Draw(Sprite(), 0, 0, kBlendCopy, kSampleNearest, Rgba());
  const BlitRoutine copy = GetBlitRoutine(kBlendCopy, kSampleNearest);
  copy(destination, 0, 0, 0, 2, source, 2, 2, Rgba());
  copy(destination, 0, 0, -2, 2, source, 2, 2, Rgba());
  copy(destination, 0, 0, 2, 2, source, 3, 2, Rgba());  // beyond the source rectangle
  EXPECT_EQ(Words(destination), (std::vector<uint32_t>(4, 0)));
}

// A part of a whole storage with spans: only the requested to/from size is
// drawn, on the row-span path as on the general one.
TEST(BlitTest, PartOfASourceDrawsOnlyThatPart) {
  struct PartCase {
    int32_t width, height;
    std::vector<uint32_t> expected;  // the 5 x 3 destination, bottom row first
  };
  const uint32_t o = 0x01010101;
  const PartCase cases[] = {
      {2, 1, {0xFF000001, 0xFF000002, o, o, o, o, o, o, o, o, o, o, o, o, o}},
      {4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, o, o, o, o, o, o, o, o, o, o, o}},
      {1, 2, {0xFF000001, o, o, o, o, 0xFF000011, o, o, o, o, o, o, o, o, o}},
      {3, 2, {0xFF000001, 0xFF000002, 0xFF000003, o, o, 0xFF000011, 0xFF000012, 0xFF000013, o, o, o, o, o, o, o}},
  };
  for (bool spans : {true, false}) {
    Sprite source = MakeSprite({{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004},
                                {0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014},
                                {0xFF000021, 0xFF000022, 0xFF000023, 0xFF000024}});
    if (spans) source.ComputeRowSpans();
    for (const PartCase& c : cases) {
      for (BlendMode mode : {kBlendCopy, kBlendAlpha, kBlendPremultiplied}) {
        for (SampleFilter filter : {kSampleNearest, kSampleBilinear}) {
          if (filter == kSampleBilinear && !spans) continue;  // the general path filters
          const Sprite destination = FilledSprite(5, 3, o);
          GetBlitRoutine(mode, filter)(destination, 0, 0, c.width, c.height, source, c.width, c.height, Rgba());
          EXPECT_EQ(Words(destination), c.expected)
              << c.width << " x " << c.height << (spans ? " with spans" : " without") << ", mode " << mode
              << ", filter " << filter;
        }
      }
    }
  }
}

struct ScaledCase {
  const char* name;
  SampleFilter filter;
  int32_t to_x, to_y, to_width, to_height;
  std::vector<uint32_t> expected;  // the 3 x 2 destination, bottom row first
};

// Scaled draws of a 2 x 2 source, some with their first rows or columns cut
// off below or left of the destination: the visible part starts its walk at
// the source pixel of its first visible column or row, as the formulas say.
TEST(BlitTest, ScaledDrawsFollowTheFixedPointWalk) {
  // Bottom row black, red; top row green, white; all opaque.
  const Sprite source = MakeSprite({{0xFF000000, 0xFF0000FF}, {0xFF00FF00, 0xFFFFFFFF}});
  const uint32_t o = 0x01010101;
  const uint32_t k = 0xFF000000, r = 0xFF0000FF, g = 0xFF00FF00, w = 0xFFFFFFFF;
  const ScaledCase cases[] = {
      // 2 -> 3 columns, step 43690: the columns read 0, 0, 1.
      {"nearest, 3 x 2", kSampleNearest, 0, 0, 3, 2, {k, k, r, g, g, w}},
      // src_x0 = (1 * 2) / 3 = 0 and the walk starts again from there: 0, 0.
      {"nearest, first column cut off", kSampleNearest, -1, 0, 3, 2, {k, k, o, g, g, o}},
      // 2 -> 4 rows: base_y = (1 * 2 * 65536) / 4, rows 0 and 1.
      {"nearest, first row cut off", kSampleNearest, 0, -1, 2, 4, {k, r, o, g, w, o}},
      // base_y = 65536: rows 1 and 1.
      {"nearest, two rows cut off", kSampleNearest, 0, -2, 2, 4, {g, w, o, g, w, o}},
      // Weights fx = 0, 42, 213 (acc_x = -32767 + n * 43690), u = 0 throughout;
      // the second row mixes in the top row with fy = (32769 >> 8) & 255 = 128.
      {"bilinear, 3 x 2", kSampleBilinear, 0, 0, 3, 2,
       {0xFD000000, 0xFD000029, 0xFD0000D3, 0xFD007F00, 0xFD147F29, 0xFD6A7FD3}},
      // 2 -> 4 x 3 cut off by one column and one row: src_x0 = 0 and acc_x
      // starts again at -32767; base_y = 43690 moves the rows while the weight
      // fy = 42 of the second visible row comes from acc_y alone.
      {"bilinear, first row and column cut off", kSampleBilinear, -1, -1, 4, 3,
       {0xFD000000, 0xFD000000, 0xFD00007F, 0xFD002900, 0xFD002900, 0xFD14297F}},
  };
  for (const ScaledCase& c : cases) {
    const Sprite destination = FilledSprite(3, 2, o);
    GetBlitRoutine(kBlendCopy, c.filter)(destination, c.to_x, c.to_y, c.to_width, c.to_height, source, 2, 2,
                                         Rgba());
    EXPECT_EQ(Words(destination), c.expected) << c.name;
  }
}

// One pixel of a mode straight from its per-channel (or word) formula.
uint32_t CombineReference(BlendMode mode, uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  switch (mode) {
    case kBlendCopy:
      return s;
    case kBlendAlpha:
      return AlphaReference(s, d);
    case kBlendAdd: {
      uint32_t out = 0xFF000000u;
      for (int c = 0; c < 3; ++c) out |= std::min<uint32_t>(((s >> (8 * c)) & 255) + ((d >> (8 * c)) & 255), 255) << (8 * c);
      return out;
    }
    case kBlendPremultiplied:
      if (a == 255) return s;
      if (a == 0) return d;
      return (((((d & 0x00FF00FF) * (255 - a)) >> 8) + (s & 0xFFFF00FF)) & 0x00FF00FF) |
             ((((d >> 8) & 255) * (255 - a) + (s & 0xFFFFFF00)) & 0x0000FF00);
    default:
      ADD_FAILURE() << "no reference for mode " << mode;
      return 0;
  }
}

// 1-pixel columns, a storage of their own (row spans: a row whose pixel is
// clear is not visited, which copy and add show) and cut from a wider one
// (the general path: every row visited), clipped at each edge, give the
// per-pixel formula of each mode.
TEST(BlitTest, ColumnsVisitTheirRowsAsWiderDrawsDo) {
  constexpr int32_t kRows = 12;
  const BlendMode modes[] = {kBlendCopy, kBlendAlpha, kBlendPremultiplied, kBlendAdd};
  const std::tuple<int32_t, int32_t> positions[] = {{2, 0}, {0, -4}, {4, 3}, {1, -20}, {-1, 2}, {5, 0}};
  const Sprite sheet = NoiseSprite(5, kRows, 77);
  Sprite own;
  own.Create(1, kRows);
  for (int32_t y = 0; y < kRows; ++y) SetPixel(own, 0, y, PixelAt(sheet, 3, y));
  own.ComputeRowSpans();
  Sprite cut;
  cut.Reference(sheet, 3, 0, 1, kRows);
  for (BlendMode mode : modes) {
    for (bool spans : {true, false}) {
      for (const auto& [x, y] : positions) {
        const Sprite destination = NoiseSprite(5, 8, 5, false);
        std::vector<uint32_t> expected = Words(destination);
        for (int32_t row = 0; row < kRows; ++row) {
          const uint32_t s = PixelAt(sheet, 3, row);
          const int32_t to_y = y + row;
          if (x < 0 || x >= 5 || to_y < 0 || to_y >= 8 || (spans && s >> 24 == 0)) continue;
          uint32_t& d = expected[static_cast<size_t>(to_y * 5 + x)];
          d = CombineReference(mode, s, d);
        }
        (spans ? own : cut).Draw(destination, x, y, mode, kSampleNearest, Rgba());
        ASSERT_EQ(Words(destination), expected)
            << "mode " << mode << (spans ? ", own column" : ", cut column") << " at " << x << ", " << y;
      }
    }
  }
}

// Modes whose rows may run several pixels at a time, drawn onto a view of
// their own storage shifted by -17 to 17 pixels: the result is the plain
// left-to-right walk's, which reads what it has just written.
TEST(BlitTest, OverlappingRowsOfOneStorageGiveTheWalksResult) {
  constexpr int32_t kWidth = 60;
  const BlendMode modes[] = {kBlendCopy, kBlendAlpha, kBlendPremultiplied, kBlendAdd};
  for (BlendMode mode : modes) {
    for (int32_t shift = -17; shift <= 17; ++shift) {
      for (bool spans : {false, true}) {
        // The general path reads a 40-pixel view from column 10; the row-span
        // path reads the whole storage, whose spans it needs.
        Sprite row = NoiseSprite(kWidth, 1, 1234u + static_cast<uint32_t>(shift + 40));
        if (spans) row.ComputeRowSpans();
        Sprite source = row;
        int32_t first = 0, end = kWidth, from_x = 0;
        if (!spans) {
          from_x = 10;
          end = 40;
          source.Reference(row, from_x, 0, end, 1);
        } else {
          first = row.storage_->row_spans_[0].first;
          end = row.storage_->row_spans_[0].end;
        }
        const int32_t to_x = from_x + shift;
        std::vector<uint32_t> expected = Words(row);
        for (int32_t j = std::max(first, -to_x); j < std::min(end, kWidth - to_x); ++j) {
          uint32_t& d = expected[static_cast<size_t>(to_x + j)];
          d = CombineReference(mode, expected[static_cast<size_t>(from_x + j)], d);
        }
        Sprite view;
        view.Reference(row, 0, 0, kWidth, 1);
        source.Draw(view, to_x, 0, mode, kSampleNearest, Rgba());
        ASSERT_EQ(Words(row), expected) << "mode " << mode << ", shift " << shift
                                        << (spans ? ", row spans" : ", general path");
      }
    }
  }
}

TEST(BlitTest, DrawingOntoAViewOfItselfWalksInRowOrder) {
  // Copying a row one pixel to the right over itself repeats the first pixel,
  // as the left-to-right walk reads what it has just written.
  const Sprite row = MakeSprite({{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  Sprite left;
  left.Reference(row, 0, 0, 8, 1);
  left.Draw(row, 1, 0, kBlendCopy, kSampleNearest, Rgba());
  EXPECT_EQ(Words(row), (std::vector<uint32_t>(9, 1)));
}

}  // namespace
}  // namespace velkor
