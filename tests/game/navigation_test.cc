#include "game/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/distance_field.h"
#include "game/game.h"
#include "game/game_main.h"
#include "reference_navigation.h"
#include "test_level.h"

namespace nevrin {
namespace {

using testing::FillRect;
using testing::MakeField;
using testing::MakeLevel;
using testing::ReferenceField;
using testing::ReferenceWaypoint;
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

// Levels that stress the fast build: wide open floor (marches that need no
// look), one-cell walls and diagonal gaps, combs of one-cell corridors,
// sealed pockets, sizes that cross powers of two (where float stepping changes
// its rounding), and targets on the border, on a wall and inside a pocket.
struct AdversarialLevel {
  const char* name;
  Level level;
  std::vector<Cell> targets;
};

std::vector<AdversarialLevel> AdversarialLevels() {
  std::vector<AdversarialLevel> levels;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };

  for (int round = 0; round < 4; ++round) {
    Level level = MakeLevel(90 + round * 7, 70 + round * 5, true);
    for (int wall = 0; wall < 40; ++wall) {
      const int32_t c = static_cast<int32_t>(next() % level.width_), r = static_cast<int32_t>(next() % level.height_);
      const bool vertical = next() % 2;
      const int32_t length = static_cast<int32_t>(next() % 30);
      FillRect(level, c, r, vertical ? c : std::min(c + length, level.width_ - 1),
               vertical ? std::min(r + length, level.height_ - 1) : r, false);
    }
    const Cell targets[] = {{0, 0}, {level.width_ - 1, level.height_ / 2}, {level.width_ / 2, level.height_ / 2}};
    levels.push_back({"random walls", level, {std::begin(targets), std::end(targets)}});
  }

  Level open = MakeLevel(300, 140, true);
  FillRect(open, 200, 10, 200, 130, false);  // one wall across most of it
  levels.push_back({"open floor", open, {{150, 70}, {0, 139}, {299, 0}, {200, 70}}});

  Level diagonal = MakeLevel(140, 140, true);
  for (int32_t k = 0; k < 120; ++k) {
    FillRect(diagonal, 10 + k, 10 + k, 10 + k, 10 + k, false);        // touching corners only
    if (k % 2 == 0) FillRect(diagonal, 130 - k, 10 + k, 130 - k, 10 + k, false);  // dotted
  }
  for (int32_t r = 100; r < 130; ++r)
    for (int32_t c = 5; c < 35; ++c)
      if ((r + c) % 2) FillRect(diagonal, c, r, c, r, false);  // checkerboard
  levels.push_back({"diagonal walls", diagonal, {{70, 30}, {20, 120}, {40, 40}}});

  Level comb = MakeLevel(130, 260, false);
  FillRect(comb, 0, 0, 129, 2, true);
  for (int32_t c = 1; c < 130; c += 2) FillRect(comb, c, 0, c, 259, true);  // one-cell corridors
  FillRect(comb, 60, 100, 70, 110, true);
  FillRect(comb, 100, 200, 110, 210, false);
  FillRect(comb, 104, 204, 106, 206, true);  // sealed pocket
  levels.push_back({"comb", comb, {{1, 0}, {65, 105}, {105, 205}, {0, 259}}});
  return levels;
}

TEST(DistanceFieldTest, EqualsTheBuildAsWrittenOnAdversarialLevels) {
  for (const AdversarialLevel& test : AdversarialLevels()) {
    for (const Cell target : test.targets) {
      const NavigationField expected = ReferenceField(test.level, target);
      const NavigationField built = BuildDistanceField(test.level, target);
      ASSERT_EQ(built.values_, expected.values_) << test.name << ", target " << target.column << ", " << target.row;
      ASSERT_EQ(BuildDistanceFieldPlain(test.level, target).values_, expected.values_)
          << test.name << ", plain ray check, target " << target.column << ", " << target.row;
    }
  }
}

// Built fields are searched in whole quarters of a cell from their search
// copy; without it, from the doubles. Both choose as written.
TEST(ChooseWaypointTest, EqualsTheChoiceAsWrittenOnBuiltFields) {
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const AdversarialLevel& test : AdversarialLevels()) {
    const NavigationField field = BuildDistanceField(test.level, test.targets.back());
    ASSERT_FALSE(field.search_.empty());
    NavigationField doubles_only = field;
    doubles_only.search_.clear();
    for (int call = 0; call < 12; ++call) {
      const Cell player{static_cast<int32_t>(next() % field.width_), static_cast<int32_t>(next() % field.height_)};
      const Quat orientation = YawQuat(static_cast<float>(next() % 100000) * 0.0001f * 6.2831853f);
      const Cell expected = ReferenceWaypoint(field, player, orientation);
      ASSERT_EQ(ChooseWaypoint(field, player, orientation), expected)
          << test.name << ", player " << player.column << ", " << player.row;
      ASSERT_EQ(ChooseWaypoint(doubles_only, player, orientation), expected)
          << test.name << ", from the doubles, player " << player.column << ", " << player.row;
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

// Each step along a line costs a quarter of a cell: a cell two steps nearer
// wins when its value is less than 0.5 above the farther one's.
TEST(ChooseWaypointTest, EachStepCostsAQuarterCell) {
  const struct {
    double nearer_value;
    Cell expected;
  } rows[] = {{0.55, {20, 12}}, {0.45, {20, 14}}};
  for (const auto& row : rows) {
    NavigationField field = MakeField(41, 41, 100.0);
    SetValue(field, 20, 14, row.nearer_value);  // 6 steps: 0.25 x 6 on top
    SetValue(field, 20, 12, 0.0);               // 8 steps: 2.0
    EXPECT_EQ(ChooseWaypoint(field, {20, 20}, kFacingDown), row.expected) << "nearer value " << row.nearer_value;
  }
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

TEST(TargetFieldsTest, BuiltOnAWorkerAndReadyForTheFirstReader) {
  Game game;
  game.level_ = AdversarialLevels()[0].level;
  game.target_a_ = {3, 3};
  game.target_b_ = {60, 40};
  StartTargetFields(game);
  // Target B is current at once; its field is there when first read.
  EXPECT_EQ(game.current_target_, game.target_b_);
  EXPECT_EQ(WorkingField(game).values_, BuildDistanceField(game.level_, game.target_b_).values_);
  EXPECT_EQ(game.field_a_.values_, BuildDistanceField(game.level_, game.target_a_).values_);
  SetCurrentTarget(game, game.target_a_, game.field_a_);
  EXPECT_EQ(&WorkingField(game), &game.field_a_);
  // A game dropped while its fields build waits for them.
  Game dropped;
  dropped.level_ = game.level_;
  StartTargetFields(dropped);
}

}  // namespace
}  // namespace nevrin
