#include "game/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_level.h"

namespace nevrin {
namespace {

using testing::FillRect;
using testing::MakeField;
using testing::MakeLevel;
using testing::SetValue;

constexpr Quat kFacingDown{1, 0, 0, 0};  // facing +z: grid rows decrease
constexpr Quat kFacingUp{0, 0, 1, 0};    // yaw 180 degrees

TEST(DistanceFieldTest, RayMeetingAWallAfterFiveStepsEndsAtItsFifthCell) {
  // A one-cell corridor of six cells above the target, walls all around.
  Level level = MakeLevel(30, 30, false);
  FillRect(level, 10, 10, 10, 15, true);
  const NavigationField field = BuildDistanceField(level, {10, 10});
  EXPECT_EQ(field.At(10, 10), 0.0);
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(field.At(10, row), row - 10) << "row " << row;
  EXPECT_EQ(field.At(10, 16), kWallValue);
  EXPECT_EQ(field.At(0, 0), kWallValue);
}

TEST(DistanceFieldTest, RayOfTwentyFourValidStepsEndsAtTheTwentyThirdCell) {
  Level level = MakeLevel(30, 80, false);
  FillRect(level, 10, 10, 10, 50, true);
  const NavigationField field = BuildDistanceField(level, {10, 10});
  for (int row = 11; row <= 33; ++row) EXPECT_EQ(field.At(10, row), row - 10) << "row " << row;
  // The end cell was queued: the next ray runs on from it to the wall.
  for (int row = 34; row <= 50; ++row) EXPECT_EQ(field.At(10, row), row - 10) << "row " << row;
}

TEST(DistanceFieldTest, FloorWithoutAStraightConnectionStaysUnreached) {
  Level level = MakeLevel(60, 60, false);
  FillRect(level, 5, 5, 20, 20, true);
  FillRect(level, 30, 30, 50, 50, true);  // a separate room
  const NavigationField field = BuildDistanceField(level, {10, 10});
  EXPECT_EQ(field.At(40, 40), kUnreached);
  EXPECT_FALSE(field.IsReachable({40, 40}));
  EXPECT_TRUE(field.IsReachable({20, 20}));
  // Values grow with the distance from the target in an open room.
  EXPECT_LT(field.At(12, 10), field.At(20, 10));
  EXPECT_NEAR(field.At(20, 10), 10.0, 1.0);
  // Nothing in the room is left unreached.
  for (int row = 5; row <= 20; ++row)
    for (int column = 5; column <= 20; ++column) EXPECT_TRUE(field.IsReachable({column, row}));
}

TEST(DistanceFieldTest, TargetOnAWallStillStartsTheField) {
  Level level = MakeLevel(20, 20, true);
  FillRect(level, 5, 5, 5, 5, false);
  const NavigationField field = BuildDistanceField(level, {5, 5});
  EXPECT_EQ(field.At(5, 5), 0.0);
  EXPECT_TRUE(field.IsReachable({15, 15}));
}

// The build as written down: doubles, bounds checks, nothing clever. The
// game's build must give exactly the same field.
NavigationField ReferenceField(const Level& level, Cell target) {
  NavigationField field = MakeField(level.width_, level.height_, 0.0);
  for (size_t i = 0; i < level.floor_.size(); ++i) field.values_[i] = level.floor_[i] ? kUnreached : kWallValue;
  auto at = [&](int32_t c, int32_t r) -> double& { return field.values_[static_cast<size_t>(r) * level.width_ + c]; };
  at(target.column, target.row) = 0;
  std::vector<Cell> queue{target};
  for (size_t next = 0; next < queue.size(); ++next) {
    const Cell origin = queue[next];
    const double o = at(origin.column, origin.row);
    for (int i = 0; i < 48; ++i) {
      const Vec3 d = velkor::Rotate(YawQuat(static_cast<float>(i) * 2.0f * 3.14159265358979f / 48), {0, 0, 1});
      float pc = static_cast<float>(origin.column), pr = static_cast<float>(origin.row);
      int valid = 0;
      bool invalid = false;
      while (valid < 24) {
        pc += d.x;
        pr += d.z;
        const int32_t c = static_cast<int32_t>(pc), r = static_cast<int32_t>(pr);
        if (!field.Contains(c, r) || at(c, r) < 0) {
          invalid = true;
          break;
        }
        ++valid;
      }
      pc -= d.x;
      pr -= d.z;
      const int n = invalid ? valid : 23;
      if (n == 0) continue;
      int32_t c = static_cast<int32_t>(pc), r = static_cast<int32_t>(pr);
      if (field.Contains(c, r) && at(c, r) == kUnreached) {
        at(c, r) = o + n;
        queue.push_back({c, r});
      }
      for (int s = n - 1; s >= 1; --s) {
        pc -= d.x;
        pr -= d.z;
        c = static_cast<int32_t>(pc);
        r = static_cast<int32_t>(pr);
        if (field.Contains(c, r)) at(c, r) = std::min(at(c, r), o + s);
      }
    }
  }
  return field;
}

TEST(DistanceFieldTest, EqualsTheBuildAsWrittenOnRandomLevels) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 6; ++round) {
    Level level = MakeLevel(90 + round * 7, 70 + round * 5, true);
    for (int wall = 0; wall < 40; ++wall) {
      const int32_t c = static_cast<int32_t>(next() % level.width_), r = static_cast<int32_t>(next() % level.height_);
      const bool vertical = next() % 2;
      const int32_t length = static_cast<int32_t>(next() % 30);
      FillRect(level, c, r, vertical ? c : std::min(c + length, level.width_ - 1),
               vertical ? std::min(r + length, level.height_ - 1) : r, false);
    }
    // Targets on the border and on a wall too.
    const Cell targets[] = {{0, 0}, {level.width_ - 1, level.height_ / 2}, {level.width_ / 2, level.height_ / 2}};
    for (const Cell target : targets) {
      const NavigationField expected = ReferenceField(level, target);
      const NavigationField built = BuildDistanceField(level, target);
      ASSERT_EQ(built.values_, expected.values_) << "round " << round << " target " << target.column;
    }
  }
}

TEST(ChooseWaypointTest, StrictTiesGoToTheFirstDirectionFromTheFacing) {
  NavigationField field = MakeField(41, 41, 100.0);
  SetValue(field, 20, 10, 0.0);  // ten cells down
  SetValue(field, 20, 30, 0.0);  // ten cells up
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), (Cell{20, 10}));
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingUp), (Cell{20, 30}));
}

TEST(ChooseWaypointTest, NearestCellWinsAlongOneLineAndWallsStopIt) {
  NavigationField field = MakeField(41, 41, 100.0);
  SetValue(field, 20, 15, 3.0);  // cost 3 + 1.25
  SetValue(field, 20, 12, 0.0);  // cost 0 + 2.0, cheaper
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), (Cell{20, 12}));
  SetValue(field, 20, 14, kWallValue);
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), (Cell{20, 15}));
}

TEST(ChooseWaypointTest, TargetCellKeepsTheWaypointOnThePlayer) {
  NavigationField field = MakeField(41, 41, 0.0);
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), (Cell{20, 20}));
}

TEST(ChooseWaypointTest, UnreachedCellsAreNeverChosenAndLeadToTheCheapestInSight) {
  NavigationField field = MakeField(41, 41, kUnreached);
  SetValue(field, 30, 20, 50.0);
  SetValue(field, 5, 20, 40.0);
  // From an unreached cell every reachable one is cheaper; the cheapest wins.
  EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), (Cell{5, 20}));
  NavigationField nothing = MakeField(41, 41, kUnreached);
  EXPECT_EQ(ChooseWaypoint(nothing, {20, 20}, kFacingDown), (Cell{20, 20}));
}

}  // namespace
}  // namespace nevrin
