/*
 * Checks, pixel by pixel, where the line, circle and oval routines write and in which colours, and
 * a few entries of the quarter-circle table. The drawing tests start from a sprite filled with 0,
 * draw into it and read it back through Lit or PixelAt, so a nonzero word marks a drawn pixel. The
 * sprites can be const because drawing changes the pixels a sprite refers to and not the sprite
 * itself.
 */
#include "engine/draw/primitives.h"

#include <gtest/gtest.h>

#include "engine/draw/quarter_circle.h"
#include "graphics_fixtures.h"

namespace velkor {
namespace {

using test::FilledSprite;
using test::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// The lit pixels of a sprite filled with 0 before drawing.
std::vector<Point> Lit(const Sprite& sprite) {
  // Points come out row by row from row 0, left to right within a row. Whole vectors are compared,
  // so expected lists must use that order whatever direction the shape was drawn in.
  std::vector<Point> points;
  for (int32_t y = 0; y < sprite.Height(); ++y) {
    for (int32_t x = 0; x < sprite.Width(); ++x) {
      if (PixelAt(sprite, x, y) != 0) points.push_back({x, y});
    }
  }
  return points;
}

class PrimitivesTest : public testing::Test {};

TEST(QuarterCircleTest, RunsFromOneToZeroOver2048Entries) {
  const QuarterCircleTable& table = QuarterCircle();
  ASSERT_EQ(table.values.size(), 2048u);
  EXPECT_EQ(table.last_index, 2047);
  EXPECT_EQ(table.half_index, 1023);
  EXPECT_EQ(table.values[0], 65536);
  // The checked entries fit 65536 * sqrt(1 - (i / 2047)^2): i = 1023 gives 0.86616 * 65536 =
  // 56765, and i = 2046, one step before the end, still gives 2048.
  EXPECT_EQ(table.values[1023], 56765);
  EXPECT_EQ(table.values[2046], 2048);
  EXPECT_EQ(table.values[2047], 0);
}

TEST_F(PrimitivesTest, LineStepsAlongTheMajorAxis) {
  const Sprite sprite = FilledSprite(8, 8, 0);
  DrawLine(sprite, {0, 0}, {4, 2}, Rgba::FromWord(kWhite), Rgba::FromWord(kWhite));
  // y is x / 2 rounded down: 0.5 at x = 1 stays on row 0, and 1.5 at x = 3 on row 1.
  EXPECT_EQ(Lit(sprite), (std::vector<Point>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  // Steep: the same with x and y swapped.
  const Sprite steep = FilledSprite(8, 8, 0);
  DrawLine(steep, {2, 4}, {0, 0}, Rgba::FromWord(kWhite), Rgba::FromWord(kWhite));
  EXPECT_EQ(Lit(steep), (std::vector<Point>{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
}

TEST_F(PrimitivesTest, LineInterpolatesColoursBetweenItsEnds) {
  const Sprite sprite = FilledSprite(300, 2, 0);
  DrawLine(sprite, {0, 0}, {255, 0}, Rgba::FromWord(kBlack), Rgba::FromWord(kWhite));
  for (uint32_t k = 0; k <= 255; ++k) ASSERT_EQ(PixelAt(sprite, k, 0), kBlack | k | k << 8 | k << 16) << k;
  // Drawn from b to a: colour_b lands at x = 0, colour_a at x = 10.
  const Sprite reversed = FilledSprite(12, 2, 0);
  DrawLine(reversed, {10, 1}, {0, 1}, Rgba::FromWord(0xFF0000FF), Rgba::FromWord(0xFFFF0000));
  EXPECT_EQ(PixelAt(reversed, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(reversed, 10, 1), 0xFF0000FFu);
  // Halfway, red and blue are both 127.5 and both are cut to 127 (0x7F), although one rises and
  // the other falls along the line.
  EXPECT_EQ(PixelAt(reversed, 5, 1), 0xFF7F007Fu);
}

TEST_F(PrimitivesTest, LineClipsToTheSprite) {
  struct Case {
    const char* name;
    Point a, b;
    std::vector<Point> lit;
  };
  // Rounding goes down, not towards zero: from (-30, -1) to (30, 0), y is -0.5 at x = 0, which is
  // row -1, so nothing is lit. The far-off diagonal spans 4000000000 on each axis, more than a
  // 32-bit signed integer holds, yet must still hit the exact diagonal.
  const Case cases[] = {
      {"left of the sprite", {-10, 2}, {-1, 5}, {}},
      {"above the sprite", {0, 10}, {4, 12}, {}},
      {"crossing it horizontally", {-10, 5}, {10, 5}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {"equal endpoints inside", {2, 3}, {2, 3}, {{2, 3}}},
      {"equal endpoints outside", {-2, 3}, {-2, 3}, {}},
      {"shallow, crossing row 0", {-30, -1}, {30, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {"shallow, truncating to row -1 throughout", {-30, -1}, {30, 0}, {}},
      {"far off", {-2000000000, -2000000000}, {2000000000, 2000000000},
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"diagonal leaving through the top", {1, 7}, {4, 10}, {{1, 7}, {2, 8}, {3, 9}}},
      {"diagonal leaving through the right", {3, 7}, {6, 10}, {{3, 7}, {4, 8}}},
  };
  for (const Case& c : cases) {
    const Sprite sprite = FilledSprite(5, 10, 0);
    DrawLine(sprite, c.a, c.b, Rgba::FromWord(kWhite), Rgba::FromWord(kWhite));
    EXPECT_EQ(Lit(sprite), c.lit) << c.name;
  }
}

TEST_F(PrimitivesTest, ClippedLineKeepsTheColourItHasThere) {
  // From (-10, 5) red 0 to (10, 5) red 200: at x = 0 the colour is 100.
  const Sprite sprite = FilledSprite(5, 10, 0);
  DrawLine(sprite, {-10, 5}, {10, 5}, Rgba::FromWord(0xFF000000), Rgba::FromWord(0xFF0000C8));
  EXPECT_EQ(PixelAt(sprite, 0, 5), 0xFF000064u);
  // Fourteen of twenty steps are done here: 200 * 14 / 20 = 140, which is 40 above the value at x
  // = 0.
  EXPECT_EQ(PixelAt(sprite, 4, 5), 0xFF000064u + 40);
  // A steep line clipped to a single row gets its interpolated colour.
  const Sprite one_row = FilledSprite(10, 1, 0);
  DrawLine(one_row, {4, -10}, {4, 10}, Rgba::FromWord(0xFF000000), Rgba::FromWord(0xFF0000C8));
  EXPECT_EQ(Lit(one_row), (std::vector<Point>{{4, 0}}));
  EXPECT_EQ(PixelAt(one_row, 4, 0), 0xFF000064u);
}

TEST_F(PrimitivesTest, CircleAndOvalCoverTheirRows) {
  const Sprite sprite = FilledSprite(30, 30, 0);
  DrawCircle(sprite, {10, 10}, 5, Rgba::FromWord(kWhite));
  int32_t lowest = 30, highest = -1;
  for (const Point& p : Lit(sprite)) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
  }
  EXPECT_EQ(lowest, 5);
  EXPECT_EQ(highest, 15);
  int32_t centre_row = 0;
  for (int32_t x = 0; x < 30; ++x) centre_row += PixelAt(sprite, x, 10) != 0;
  EXPECT_EQ(centre_row, 11);
  EXPECT_EQ(PixelAt(sprite, 5, 10), kWhite);
  EXPECT_EQ(PixelAt(sprite, 10, 15), kWhite);
  EXPECT_EQ(PixelAt(sprite, 5, 5), 0u);  // corners stay empty

  struct Case {
    const char* name;
    Point centre, radii;
    std::vector<Point> lit;
  };
  // With radii (1, 1) the row next to the centre is expected to be as wide as the centre row,
  // three pixels, so a centre on row -1 still lights x = 0 to 2 on row 0.
  const Case cases[] = {
      {"radius 0", {2, 2}, {0, 0}, {{2, 2}}},
      {"radii (5, 0): one row", {5, 1}, {5, 0}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},
                                                 {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"negative horizontal radius", {5, 1}, {-1, 3}, {}},
      {"centre row 0", {1, 0}, {1, 1}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"centre row -1: upper half only", {1, -1}, {1, 1}, {{0, 0}, {1, 0}, {2, 0}}},
      {"clipped on the left", {-1, 1}, {1, 0}, {{0, 1}}},
  };
  for (const Case& c : cases) {
    const Sprite small = FilledSprite(12, 3, 0);
    DrawOval(small, c.centre, c.radii, Rgba::FromWord(kWhite));
    EXPECT_EQ(Lit(small), c.lit) << c.name;
  }
}

TEST_F(PrimitivesTest, OvalWritesTheColourWordIntoAView) {
  const Sprite storage = FilledSprite(20, 20, 0);
  Sprite view;
  view.Reference(storage, 5, 6, 4, 4);
  // Radius 100 covers the whole view, so the clip to its 4 x 4 rectangle decides what is written.
  // The colour has alpha 0 and must still land unchanged: the word is stored, not blended.
  DrawCircle(view, {0, 0}, 100, Rgba::FromWord(0x00ABCDEF));
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 6 && y < 10;
      ASSERT_EQ(PixelAt(storage, x, y), inside ? 0x00ABCDEFu : 0u) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace velkor
