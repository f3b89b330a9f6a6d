#include "game/player.h"

#include <algorithm>
#include <cmath>

#include "game_fixture.h"

namespace nevrin::testing {
namespace {

using PlayerTest = GameTest;

// One frame of walking at 60 frames per second.
void WalkFrame(Game& game, bool forward, bool backward = false) {
  game.frame_start_ += 1.0 / 60;
  Walk(game, forward, backward);
  Footstep(game);
}

TEST_F(PlayerTest, FootstepsComeAtOnceThenAtLeastHalfASecondApart) {
  game_.frame_start_ = 1.0;
  std::vector<Vec3> steps;
  for (int frame = 0; frame < 240; ++frame) {
    // Comparing the count around a single frame ties the footstep to the position where it
    // sounded.
    const int before = PlayCount(game_.assets_.concrete_);
    WalkFrame(game_, true);
    if (PlayCount(game_.assets_.concrete_) != before) steps.push_back(game_.player_.position);
  }
  ASSERT_GE(steps.size(), 7u);
  EXPECT_NEAR(steps[0].z, CellCentre(200, 200).z + 1.11f / 60, 1e-4f) << "the first move makes a footstep";
  for (size_t i = 1; i < steps.size(); ++i) {
    // Distance stands for time here: half a second at 1.11 units a second is 0.555, and one frame
    // adds 0.0185.
    const float gap = steps[i].z - steps[i - 1].z;
    EXPECT_GT(gap, 0.555f - 1e-4f);
    EXPECT_LT(gap, 0.555f + 1.11f / 60 + 1e-4f) << "a footstep on the first moving frame after 0.5 s";
  }
  // Each footstep leaves a red mark on the plan.
  const Cell first = WorldToCell(game_.level_, steps[0]);
  EXPECT_EQ(game_.plan_.Pixels()[first.row * game_.plan_.Stride() + first.column].Word(), 0xFF4040FFu);
}

// A footstep needs more than the period since the last one, not exactly
// the period; each one lowers the steps countdown, which stops at 0 (state 3
// waits for exactly 0).
TEST_F(PlayerTest, FootstepAfterMoreThanThePeriodCountsDownToZero) {
  game_.steps_countdown_ = 1;
  game_.last_footstep_time_ = 1.0;
  const struct {
    double frame_start;
    bool steps;
    int countdown_after;
  } rows[] = {{1.5, false, 1}, {1.5 + 1e-9, true, 0}, {1.5 + 1e-9, false, 0}, {2.5, true, 0}};
  for (const auto& row : rows) {
    const int before = PlayCount(game_.assets_.concrete_);
    game_.frame_start_ = row.frame_start;
    game_.moved_ = true;
    Footstep(game_);
    EXPECT_EQ(PlayCount(game_.assets_.concrete_) - before, row.steps ? 1 : 0) << "at " << row.frame_start;
    EXPECT_EQ(game_.steps_countdown_, row.countdown_after) << "at " << row.frame_start;
  }
}

// The mark is a disc centred on the player's own cell, rows counted from the
// bottom of the plan as in the level image: off the middle row and column, a
// flipped row or swapped axes put it elsewhere.
TEST_F(PlayerTest, FootprintIsCentredOnThePlayersCellRowZeroAtTheBottom) {
  const Cell cell = {37, 300};
  game_.player_.position = CellCentre(cell.column, cell.row);
  game_.frame_start_ = 1.0;
  WalkFrame(game_, true);
  ASSERT_EQ(PlayCount(game_.assets_.concrete_), 1);
  ASSERT_EQ(WorldToCell(game_.level_, game_.player_.position), cell);
  int32_t left = INT32_MAX, right = -1, bottom = INT32_MAX, top = -1;
  for (int32_t row = 0; row < game_.plan_.Height(); ++row) {
    for (int32_t column = 0; column < game_.plan_.Width(); ++column) {
      if (game_.plan_.Pixels()[row * game_.plan_.Stride() + column].Word() != 0xFF4040FFu) continue;
      left = std::min(left, column), right = std::max(right, column);
      bottom = std::min(bottom, row), top = std::max(top, row);
    }
  }
  ASSERT_GE(right, 0) << "no mark";
  EXPECT_EQ(left + right, 2 * cell.column);
  EXPECT_EQ(bottom + top, 2 * cell.row);
  EXPECT_LE(top - bottom, 2) << "radius 1";
}

TEST_F(PlayerTest, WalkingIntoAWallMakesNoFootstepAndNoMove) {
  // Just inside the cell whose next row ahead is a wall.
  game_.player_.position = CellToWorld(200.5f, 200.05f);
  // A frame's move of 0.0185 units is 0.37 of a cell, so row 200.05 would become 199.68, inside
  // this wall.
  FillRect(game_.level_, 0, 199, 399, 199, false);
  game_.frame_start_ = 1.0;
  game_.steps_countdown_ = 3;
  for (int frame = 0; frame < 120; ++frame) WalkFrame(game_, true);
  EXPECT_FALSE(game_.moved_);
  EXPECT_EQ(PlayCount(game_.assets_.concrete_), 0);
  EXPECT_EQ(game_.steps_countdown_, 3);
  // Backward is free.
  WalkFrame(game_, false, true);
  EXPECT_TRUE(game_.moved_);
  // One frame is enough, because the first move sounds at once and takes one from the countdown.
  EXPECT_EQ(game_.steps_countdown_, 2);
}

TEST_F(PlayerTest, BackwardWinsWhenBothAreHeldAndSetsTheMoveSign) {
  const Vec3 start = game_.player_.position;
  Walk(game_, true, true);
  EXPECT_EQ(game_.move_sign_, -1.0f);
  EXPECT_NEAR(game_.player_.position.z, start.z - 1.11f / 60, 1e-5f);
  Walk(game_, false, false);
  EXPECT_EQ(game_.move_sign_, -1.0f) << "unchanged until the other key is used";
  EXPECT_FALSE(game_.moved_);
}

TEST_F(PlayerTest, TurningLeftThenRightCancelsAndOneSecondTurnsNinetyDegrees) {
  Turn(game_, true, true);
  const Vec3 facing = Facing(game_.player_.orientation);
  EXPECT_NEAR(facing.z, 1.0f, 1e-6f);
  EXPECT_NEAR(facing.x, 0.0f, 1e-6f);
  // Sixty calls make 90 degrees, so each turns by 1.5 degrees.
  for (int frame = 0; frame < 60; ++frame) Turn(game_, true, false);
  const Vec3 left = Facing(game_.player_.orientation);
  EXPECT_NEAR(left.x, 1.0f, 1e-4f) << "increasing yaw turns towards +x";
  EXPECT_NEAR(left.z, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace nevrin::testing
