#include "game/level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "test_level.h"

namespace nevrin {
namespace {

using testing::CellCentre;
using testing::FillRect;
using testing::MakeLevel;

TEST(LevelTest, WorldToCellTruncatesAndClampsAtEveryBorder) {
  const Level level = MakeLevel(100, 50, true);
  struct Case {
    float x, z;
    Cell cell;
  } cases[] = {
      {0.0f, 0.0f, {0, 0}},
      {0.049f, -0.049f, {0, 0}},
      {0.051f, -0.051f, {1, 1}},
      {-0.01f, 0.01f, {0, 0}},    // just outside: -0.2 truncates to 0
      {-3.0f, 7.0f, {0, 0}},      // far outside the low edges
      {4.99f, -2.49f, {99, 49}},  // last cells
      {5.0f, -2.5f, {99, 49}},    // first cells past the edges clamp back
      {1000.0f, -1000.0f, {99, 49}},
      {1e30f, -1e30f, {0, 0}},  // beyond the int range: counts as negative
      {-1e30f, 1e30f, {0, 0}},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorldToCell(level, {c.x, 0.0f, c.z}), c.cell) << "x " << c.x << " z " << c.z;
  }
}

TEST(LevelTest, CellToWorldGivesTheCornerAndRoundTrips) {
  const Vec3 corner = CellToWorld(1400, 1604);
  EXPECT_FLOAT_EQ(corner.x, 70.0f);
  EXPECT_FLOAT_EQ(corner.z, -80.2f);
  const Level level = MakeLevel(2000, 2000, true);
  EXPECT_EQ(WorldToCell(level, CellCentre(1400, 1604)), (Cell{1400, 1604}));
}

TEST(LevelTest, FloorNeedsRedGreenAndBlueAbove250) {
  velkor::Sprite image;
  image.storage_ = std::make_shared<velkor::SpriteInstance>(4, 2);
  image.rect_width_ = 4;
  image.rect_height_ = 2;
  const velkor::Rgba colours[] = {{251, 251, 251, 0}, {255, 255, 250, 255}, {250, 255, 255, 255},
                                  {255, 255, 255, 255}, {0, 0, 0, 255},       {255, 251, 255, 7},
                                  {255, 250, 255, 255}, {128, 128, 128, 255}};
  const bool floor[] = {true, false, false, true, false, true, false, false};
  for (int i = 0; i < 8; ++i) image.storage_->pixels_[i] = colours[i];
  const Level level = BuildLevel(image);
  ASSERT_EQ(level.width_, 4);
  ASSERT_EQ(level.height_, 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(level.floor_[i] != 0, floor[i]) << "pixel " << i;
}

TEST(LevelTest, IsWalkableSamplesElevenPointsAlongTheDisplacement) {
  Level level = MakeLevel(100, 100, true);
  const Vec3 start = CellCentre(20, 50);
  EXPECT_TRUE(IsWalkable(level, start, {0.5f, 0.0f, 0.0f}));

  // A wall on a sample between two floor ends stops the move.
  FillRect(level, 25, 0, 25, 99, false);
  EXPECT_FALSE(IsWalkable(level, start, {0.5f, 0.0f, 0.0f}));
  // A step twice as long samples every second column and jumps the thin wall.
  EXPECT_TRUE(IsWalkable(level, start, {1.0f, 0.0f, 0.0f}));
  // The far end on a wall.
  EXPECT_FALSE(IsWalkable(level, start, {0.25f, 0.0f, 0.0f}));
  // Zero displacement tests only the player's own cell.
  EXPECT_TRUE(IsWalkable(level, start, {0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(IsWalkable(level, CellCentre(25, 50), {0.0f, 0.0f, 0.0f}));
  // Off the image the border cells are read.
  Level bordered = MakeLevel(10, 10, true);
  EXPECT_TRUE(IsWalkable(bordered, {-1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}));
  FillRect(bordered, 0, 0, 0, 0, false);
  EXPECT_FALSE(IsWalkable(bordered, {-1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}));
}

TEST(LevelTest, YawTurnsTheFacingLeftAsItGrows) {
  const Vec3 ahead = Facing(YawQuat(0.0f));
  EXPECT_FLOAT_EQ(ahead.z, 1.0f);
  const Vec3 left = Facing(kPlayerStartOrientation);
  EXPECT_NEAR(left.x, 1.0f, 1e-6f);
  EXPECT_NEAR(left.z, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace nevrin
