// The level image: its size, floor around every fixed place, a walkable way
// from the start past target B to target A, and long straight runs where the
// game spawns monsters.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "data/game_data.h"
#include "engine/draw/sprite.h"
#include "game/distance_field.h"
#include "game/level.h"
#include "game/navigation.h"

namespace nevrin::test {
namespace {

struct Cell {
  int column, row;
};

constexpr int kWidth = 1920, kHeight = 1704;
constexpr Cell kStart{1400, 1604}, kTargetB{1627, kHeight - 71}, kTargetA{1757, kHeight - 1040};
constexpr Cell kFixedPlaces[] = {kStart, {1484, 1664}, {1486, 1552}, {1399, 1538}, kTargetB, kTargetA};

class GameLevel : public testing::Test {
 protected:
  void SetUp() override {
    const std::vector<Entry> pack = ReadPack();
    const std::vector<uint8_t>* bytes = FindEntry(pack, "data/level.tga");
    ASSERT_NE(bytes, nullptr);
    level_.Load(bytes->data(), bytes->size(), "data/level.tga");
    ASSERT_TRUE(level_.HasStorage());
  }
  bool IsFloor(int column, int row) const {
    if (column < 0 || row < 0 || column >= level_.Width() || row >= level_.Height()) return false;
    const velkor::Rgba p = level_.Pixels()[row * level_.Stride() + column];
    return p.r > 250 && p.g > 250 && p.b > 250;
  }
  velkor::Sprite level_;
};

TEST_F(GameLevel, HasTheGameSizeAndFloorAroundEveryFixedPlace) {
  EXPECT_EQ(level_.Width(), kWidth);
  EXPECT_EQ(level_.Height(), kHeight);
  for (const Cell& place : kFixedPlaces) {
    for (int dy = -10; dy <= 10; ++dy) {
      for (int dx = -10; dx <= 10; ++dx) {
        EXPECT_TRUE(IsFloor(place.column + dx, place.row + dy))
            << "near (" << place.column << ", " << place.row << ") at offset (" << dx << ", " << dy << ")";
      }
    }
  }
}

TEST_F(GameLevel, TheWalkFromTheStartReachesBothTargets) {
  std::vector<uint8_t> seen(static_cast<size_t>(kWidth) * kHeight, 0);
  std::deque<Cell> queue{kStart};
  seen[kStart.row * kWidth + kStart.column] = 1;
  while (!queue.empty()) {
    const Cell c = queue.front();
    queue.pop_front();
    for (const Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
      const Cell n{c.column + d.column, c.row + d.row};
      if (!IsFloor(n.column, n.row) || seen[n.row * kWidth + n.column]) continue;
      seen[n.row * kWidth + n.column] = 1;
      queue.push_back(n);
    }
  }
  EXPECT_TRUE(seen[kTargetB.row * kWidth + kTargetB.column]);
  EXPECT_TRUE(seen[kTargetA.row * kWidth + kTargetA.column]);
}

// Random monsters need 100 cells of clear straight line from the player; on
// the way from B to A a fair share of directions must offer that.
TEST_F(GameLevel, TheRouteOffersLongStraightRuns) {
  const Cell route[] = {kTargetB, {1625, 1408}, {1813, 1400}, {1813, 1165}, {1813, 900}, kTargetA};
  for (const Cell& from : route) {
    int open = 0;
    for (int r = 0; r < 512; ++r) {
      const double a = r * 2 * M_PI / 512;
      bool clear = true;
      for (int k = 0; k < 200 && clear; ++k) {
        clear = IsFloor(static_cast<int>(from.column + k * 0.5 * std::sin(a)),
                        static_cast<int>(from.row - k * 0.5 * std::cos(a)));
      }
      open += clear;
    }
    EXPECT_GE(open, 512 / 20) << "from (" << from.column << ", " << from.row << ")";
  }
}

// The radio leads by the game's own fields: target B's must reach the start,
// target A's must reach target B's cell.
TEST_F(GameLevel, TheGameFieldsLeadFromTheStartToBAndFromBToA) {
  const nevrin::Level level = nevrin::BuildLevel(level_);
  const nevrin::Cell start = nevrin::kStartCell;
  const nevrin::Cell target_b = nevrin::TargetBCell(level), target_a = nevrin::TargetACell(level);
  const nevrin::NavigationField field_b = nevrin::BuildDistanceField(level, target_b);
  EXPECT_TRUE(field_b.IsReachable(start));
  const nevrin::NavigationField field_a = nevrin::BuildDistanceField(level, target_a);
  EXPECT_TRUE(field_a.IsReachable(target_b));
  // Every fixed place the game uses on the way is reachable too.
  for (const Cell& place : kFixedPlaces) {
    EXPECT_TRUE(field_b.IsReachable({place.column, place.row})) << place.column << ", " << place.row;
  }
}

}  // namespace
}  // namespace nevrin::test
