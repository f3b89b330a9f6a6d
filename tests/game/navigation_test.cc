#include "game/navigation.h"

#include <gtest/gtest.h>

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
