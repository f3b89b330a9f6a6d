#include "game/guidance.h"

#include "game_fixture.h"

namespace nevrin::testing {
namespace {

class GuidanceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_.guidance_.on_ = true;
    game_.move_sign_ = 1.0f;
  }
  void SetWaypoint(Cell cell) {
    game_.guidance_.waypoint_ = {static_cast<float>(cell.column), static_cast<float>(cell.row)};
  }
  int AnnouncedDirection() const { return IndexIn(game_.assets_.direction_, game_.guidance_.direction_voice_); }
  int AnnouncedDistance() const { return IndexIn(game_.assets_.distance_, game_.guidance_.distance_voice_); }
  // Finds a voice by its shared instance, since each fake sound has its own. Returns -1 for an
  // empty voice or one from another bank.
  static int IndexIn(const SoundBank& bank, const velkor::Sound& sound) {
    for (size_t i = 0; i < bank.size(); ++i)
      if (!sound.IsEmpty() && bank[i].instance_ == sound.instance_) return static_cast<int>(i);
    return -1;
  }
};

// The direction is spoken at once and the distance is only marked as due; it starts on the first
// step that finds the direction ended.
TEST_F(GuidanceTest, FirstGuidedFrameAnnouncesAndTheDistanceFollowsTheDirection) {
  UseTarget({200, 100});  // 100 cells straight ahead (facing down the rows)
  SetWaypoint({200, 40});  // still the old target, far from the candidate
  GuidanceStep(game_);
  EXPECT_EQ(AnnouncedDirection(), 0);
  EXPECT_TRUE(game_.guidance_.direction_voice_.IsPlaying());
  EXPECT_TRUE(game_.guidance_.distance_due_);
  EXPECT_FALSE(game_.guidance_.distance_voice_.IsPlaying());
  EXPECT_DOUBLE_EQ(game_.guidance_.timer_, 5.0);
  const GridVector waypoint = game_.guidance_.waypoint_;
  EXPECT_EQ(waypoint.column, 200.0f);
  EXPECT_LT(waypoint.row, 200.0f);

  GuidanceStep(game_);  // direction still speaking
  EXPECT_FALSE(game_.guidance_.distance_voice_.IsPlaying());
  EndPlays(game_.assets_.direction_);
  GuidanceStep(game_);
  EXPECT_TRUE(game_.guidance_.distance_voice_.IsPlaying());
  EXPECT_FALSE(game_.guidance_.distance_due_);
}

// A new waypoint is announced when it lies more than 0.5 units (10 cells)
// from the announced one: 9 and 10 cells are not enough, 11 and 13 are (a
// threshold taken unsquared, 0.71 units, would let 11 and 13 pass too).
TEST_F(GuidanceTest, WaypointMovedMoreThanHalfAUnitIsAnnounced) {
  UseTarget({200, 100});
  GuidanceStep(game_);
  const GridVector candidate = game_.guidance_.waypoint_;
  const std::pair<float, bool> rows[] = {{9.0f, false}, {10.0f, false}, {11.0f, true}, {13.0f, true}};
  for (const auto& [cells, announced] : rows) {
    EndAllPlays();
    game_.guidance_.distance_due_ = false;
    game_.guidance_.stop_pending_ = false;
    game_.guidance_.last_distance_ = 1e9f;
    game_.guidance_.timer_ = 0.0;
    game_.guidance_.waypoint_ = {candidate.column + cells, candidate.row};
    GuidanceStep(game_);
    EXPECT_EQ(game_.guidance_.distance_due_, announced) << cells << " cells";
    EXPECT_EQ(game_.guidance_.waypoint_.column, announced ? candidate.column : candidate.column + cells)
        << cells << " cells";
  }
}

TEST_F(GuidanceTest, EndedStopVoiceBringsAFreshAnnouncementAtOnce) {
  UseTarget({200, 100});
  GuidanceStep(game_);
  EndAllPlays();
  GuidanceStep(game_);  // distance voice
  EndAllPlays();
  // With over 4 s left on the timer, a new announcement below must come from the ended stop and
  // not from the timer running out.
  ASSERT_GT(game_.guidance_.timer_, 4.0);
  // Walking away from the waypoint with a quiet radio says stop.
  game_.player_.position.z -= 0.2f;
  // The 0.2 taken from z is four cells of 0.05 towards higher rows, while the waypoint lies at a
  // lower row.
  GuidanceStep(game_);
  EXPECT_TRUE(game_.guidance_.stop_pending_);
  EXPECT_EQ(PlayCount(game_.assets_.stop_), 1);
  EXPECT_FALSE(game_.guidance_.direction_voice_.IsPlaying());
  // The stop has ended: a new direction within 5 s, waypoint unmoved.
  EndAllPlays();
  GuidanceStep(game_);
  EXPECT_FALSE(game_.guidance_.stop_pending_);
  EXPECT_TRUE(game_.guidance_.direction_voice_.IsPlaying());
}

TEST_F(GuidanceTest, StandingStillSaysNoStop) {
  UseTarget({200, 100});
  // Two seconds of frames, with the voices ended after each so that a busy radio is not what holds
  // a stop back.
  for (int frame = 0; frame < 120; ++frame) {
    GuidanceStep(game_);
    EndAllPlays();
  }
  EXPECT_EQ(PlayCount(game_.assets_.stop_), 0);
  EXPECT_FALSE(game_.guidance_.stop_pending_);
}

TEST_F(GuidanceTest, TurningOffTheAnnouncedBearingSaysStop) {
  SetWaypoint({200, 100});
  AnnounceWaypoint(game_);
  EndAllPlays();
  game_.guidance_.distance_due_ = false;
  // Any real distance is smaller than this, so the player seems to come nearer and the stop must
  // come from the bearing: 40 columns aside over 100 rows is about 21.8 degrees.
  game_.guidance_.last_distance_ = 1e9f;
  UseTarget({200, 100});
  // Side-step so that the bearing to the waypoint turns by about 22 degrees.
  game_.player_.position = CellCentre(240, 200);
  game_.guidance_.timer_ = 5.0;
  GuidanceStep(game_);
  EXPECT_TRUE(game_.guidance_.stop_pending_);
}

TEST_F(GuidanceTest, DistanceVoicesRoundToTheNearestUnitAreClampedAndMissingOnesSkipped) {
  struct Case {
    float cells;
    int voice;
  } cases[] = {{8.0f, 1}, {800.0f, 30}, {240.0f, 12}, {60.0f, 3},
               // the nearest whole unit (20 cells a unit): 1.6, 3.4, 3.6, 9.4 and 9.6 units
               {32.0f, 2}, {68.0f, 3}, {72.0f, 4}, {188.0f, 9}, {192.0f, 10}};
  for (const Case& c : cases) {
    game_.player_.position = CellToWorld(200, 300);
    game_.guidance_.waypoint_ = {200.0f, 300.0f - c.cells};
    AnnounceWaypoint(game_);
    EXPECT_EQ(AnnouncedDistance(), c.voice) << c.cells << " cells";
  }
  game_.assets_.distance_[12] = velkor::Sound();
  game_.guidance_.waypoint_ = {200.0f, 60.0f};
  AnnounceWaypoint(game_);
  EXPECT_EQ(AnnouncedDistance(), 13);
  game_.assets_.distance_[13] = velkor::Sound();
  AnnounceWaypoint(game_);
  EXPECT_EQ(AnnouncedDistance(), 14);
}

// The twelve voices go clockwise in steps of 30 degrees from the facing, so a quarter turn to the
// right is 3.
TEST_F(GuidanceTest, ClockDirectionFollowsTheWaypointAndWallsOnEverySideGiveZero) {
  game_.player_.position = CellCentre(200, 200);
  struct Case {
    Cell waypoint;
    int direction;
  } cases[] = {
      {{200, 100}, 0},  // ahead
      {{100, 200}, 3},  // facing +z, +x is on the left: column -1 is to the right
      {{200, 300}, 6},  // behind
      {{300, 200}, 9},  // left
  };
  for (const Case& c : cases) {
    SetWaypoint(c.waypoint);
    AnnounceWaypoint(game_);
    EXPECT_EQ(AnnouncedDirection(), c.direction) << c.waypoint.column << ", " << c.waypoint.row;
  }
  // Leaves the player's own cell as the one floor cell. The waypoint behind would give 6 on open
  // floor, so the 0 comes from the walls.
  FillRect(game_.level_, 0, 0, 399, 399, false);
  FillRect(game_.level_, 200, 200, 200, 200, true);
  SetWaypoint({200, 300});
  AnnounceWaypoint(game_);
  EXPECT_EQ(AnnouncedDirection(), 0);
}

// A negative move sign turns the clock half round, so a waypoint behind the facing is straight
// ahead for a player walking backward.
TEST_F(GuidanceTest, AfterWalkingBackwardTheClockFacesBackward) {
  game_.player_.position = CellCentre(200, 200);
  SetWaypoint({200, 300});  // behind the facing
  game_.move_sign_ = -1.0f;
  AnnounceWaypoint(game_);
  EXPECT_EQ(AnnouncedDirection(), 0);
}

TEST_F(GuidanceTest, RadioIsBusyWhileAnyVoiceSpeaksOrAStopIsPending) {
  EXPECT_TRUE(IsRadioQuiet(game_));
  game_.assets_.quest_[5].Play(1.0f);
  EXPECT_FALSE(IsRadioQuiet(game_));
  EndAllPlays();
  // Quest voice 4 does not make the radio busy, unlike quest voice 5 above.
  game_.assets_.quest_[4].Play(1.0f);
  EXPECT_TRUE(IsRadioQuiet(game_));
  game_.guidance_.stop_pending_ = true;
  EXPECT_FALSE(IsRadioQuiet(game_));
}

}  // namespace
}  // namespace nevrin::testing
