/*
 * Checks shooting, catching, growling and spawning by calling Shoot, MonsterPass, MonsterVoices
 * and SpawnMonster directly, without running whole frames. The tests place monsters at offsets
 * from the player, who faces +z, and then read the monster list, the quest state and the play
 * counts in game_. The distances come from a radius of 0.25 units for shots, twice that for
 * reaching a dead monster and 0.01 for being caught. One test listens to the sound commands
 * themselves, to check their order, volumes and positions.
 */
#include "game/monsters.h"

#include <cmath>

#include "engine/sound/sound_mixer.h"
#include "game/player.h"
#include "game_fixture.h"

namespace nevrin::testing {
namespace {

using MonstersTest = GameTest;

// A monster is hit when it lies ahead and its sideways distance from the line of fire is within
// the radius of 0.25, however far away it is. Within the radius of the player the direction does
// not matter: 0.2 behind is a hit, 0.3 behind is not.
TEST_F(MonstersTest, ShotHitsAlongTheFacingOnlyWithinTheRadius) {
  const Vec3 p = game_.player_.position;  // facing +z
  struct Case {
    const char* what;
    Vec3 offset;
    bool hit;
  } cases[] = {
      {"straight ahead", {0, 0, 5}, true},
      {"ahead, 0.24 to the side", {0.24f, 0, 5}, true},
      {"ahead, 0.26 to the side", {0.26f, 0, 5}, false},
      {"far ahead", {0, 0, 500}, true},
      {"right behind, outside the radius", {0, 0, -0.3f}, false},
      {"behind, inside the radius", {0, 0, -0.2f}, true},
      {"beside, inside the radius", {0.2f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    game_.monsters_.clear();
    // In state 1 a hit would move the quest on, so the cases run in a later state.
    game_.state_ = 5;
    AddMonster(game_.monsters_, p + c.offset, false);
    Shoot(game_);
    EXPECT_EQ(game_.monsters_[0].dead, c.hit) << c.what;
  }
}

TEST_F(MonstersTest, WallsDoNotStopTheShotAndOneShotKillsEveryMonsterOnTheLine) {
  const Cell player = PlayerCell(game_);
  // Facing +z means falling row numbers, so this wall stands 10 cells, or 0.5 units, ahead and
  // lies between the player and all three monsters.
  FillRect(game_.level_, 0, player.row - 10, 399, player.row - 10, false);  // a wall ahead
  const Vec3 p = game_.player_.position;
  game_.state_ = 5;
  AddMonster(game_.monsters_, p + Vec3{0, 0, 2}, false);
  // 0.1 to the side is inside the radius, so the shot goes on through the first monster and kills
  // this one too. The third, 3 units to the side, must survive.
  AddMonster(game_.monsters_, p + Vec3{0.1f, 0, 4}, true);
  AddMonster(game_.monsters_, p + Vec3{3, 0, 4}, true);
  Shoot(game_);
  EXPECT_TRUE(game_.monsters_[0].dead);
  EXPECT_TRUE(game_.monsters_[1].dead);
  EXPECT_FALSE(game_.monsters_[2].dead);
  EXPECT_EQ(PlayCount(game_.assets_.monster_death_), 4) << "two death sounds per hit";
  EXPECT_EQ(PlayCount(game_.assets_.shot_), 1);
  EXPECT_EQ(PlayCount(game_.assets_.casing_), 1);

  // A dead monster on the line takes no more death sounds.
  Shoot(game_);
  EXPECT_EQ(PlayCount(game_.assets_.monster_death_), 4);
}

TEST_F(MonstersTest, FirstHitChangesStateOneToTwoAndOnlyStateThreeCountsKills) {
  const Vec3 p = game_.player_.position;
  // This monster stays in the list, dead, for the second half of the test. It lies on the same
  // line as the next one, so a kill count of 1 also shows that a dead monster is not counted
  // again.
  AddMonster(game_.monsters_, p + Vec3{0, 0, 3}, false);
  game_.state_ = 1;
  Shoot(game_);
  EXPECT_EQ(game_.state_, 2);
  EXPECT_EQ(game_.kills_, 0);
  EXPECT_EQ(PlayCount(game_.assets_.quest_[2]), 1);

  game_.state_ = 3;
  AddMonster(game_.monsters_, p + Vec3{0, 0, 6}, true);
  Shoot(game_);
  EXPECT_EQ(game_.kills_, 1);
  EXPECT_EQ(game_.footstep_bank_, &game_.assets_.wet_);
}

TEST_F(MonstersTest, CatchIsStrictlyCloserThanOneHundredth) {
  const Vec3 p = game_.player_.position;
  // The two offsets lie just either side of 0.01. Neither monster is chasing, so the pass tests
  // the distance as placed.
  AddMonster(game_.monsters_, p + Vec3{0.0099f, 0, 0}, false);
  EXPECT_TRUE(MonsterPass(game_));
  game_.monsters_.clear();
  AddMonster(game_.monsters_, p + Vec3{0.0101f, 0, 0}, false);
  EXPECT_FALSE(MonsterPass(game_));
  game_.monsters_[0].dead = true;
  // Right on the player, at distance 0, where a live monster would catch.
  game_.monsters_[0].position = p;
  EXPECT_FALSE(MonsterPass(game_)) << "dead monsters catch nobody";
}

TEST_F(MonstersTest, ChasingMonsterCannotPassThroughThePlayer) {
  const Vec3 p = game_.player_.position;
  // Starts about 1.12 units away, off both axes, so the chase has to close in on x and z together.
  AddMonster(game_.monsters_, p + Vec3{1.0f, 0, 0.5f}, true);
  float last = 1e9f;
  bool caught = false;
  for (int frame = 0; frame < 600 && !caught; ++frame) {
    const Vec3 d = game_.monsters_[0].position - p;
    const float distance = std::sqrt(Dot(d, d));
    // A step that carried the monster past the player would make the distance grow again and fail
    // here.
    EXPECT_LT(distance, last);
    last = distance;
    caught = MonsterPass(game_);
  }
  EXPECT_TRUE(caught);
  // The last distance was measured before the catching pass, so the monster was already within
  // 0.01 when that pass began.
  EXPECT_NEAR(last, 0.0f, 0.01f);
}

TEST_F(MonstersTest, ReachingADeadMonsterInStateTwoStartsStateThree) {
  const Vec3 p = game_.player_.position;
  AddMonster(game_.monsters_, p + Vec3{0.6f, 0, 0}, false);
  game_.monsters_[0].dead = true;
  game_.state_ = 2;
  // The monster is dead, so this pass can catch nobody; what counts is how near the body is. The
  // limit is 0.5: 0.6 leaves state 2 alone, 0.49 starts state 3.
  MonsterPass(game_);
  EXPECT_EQ(game_.state_, 2) << "0.6 is beyond twice the radius";
  game_.monsters_[0].position = p + Vec3{0.49f, 0, 0};
  MonsterPass(game_);
  EXPECT_EQ(game_.state_, 3);
  // State 3 begins with the player frozen while quest voice 3 speaks, and with ten footsteps to go
  // before it can end.
  EXPECT_TRUE(game_.frozen_);
  EXPECT_EQ(game_.steps_countdown_, 10);
  EXPECT_EQ(PlayCount(game_.assets_.quest_[3]), 1);
}

TEST_F(MonstersTest, GrowlsRepeatAtTheMonsterAndDeadOnesAreSilent) {
  // One live and one dead monster at the same distance, so being dead is what keeps the second one
  // silent.
  AddMonster(game_.monsters_, game_.player_.position + Vec3{2, 0, 0}, false);
  AddMonster(game_.monsters_, game_.player_.position + Vec3{-2, 0, 0}, false);
  game_.monsters_[1].dead = true;
  MonsterVoices(game_);
  EXPECT_FALSE(game_.monsters_[0].voice.IsEmpty());
  EXPECT_TRUE(game_.monsters_[1].voice.IsEmpty());
  EXPECT_EQ(PlayCount(game_.assets_.monster_), 1);
  MonsterVoices(game_);  // still playing: only moved
  EXPECT_EQ(PlayCount(game_.assets_.monster_), 1);
  // Ends the growl by hand. The count of 1 after the next call is then the new growl, not the old
  // one.
  EndPlays(game_.assets_.monster_);
  MonsterVoices(game_);
  EXPECT_EQ(PlayCount(game_.assets_.monster_), 1) << "a new growl as soon as the last ended";
}

// What a command asked for: its action, volume and source position.
struct Heard {
  int32_t action;
  float volume;
  Vec3 at;
};

// Keeps the list outside the test body because the observer captures nothing and has to reach it
// through a function. The list outlives a single test, so it must be cleared before use.
std::vector<Heard>& HeardCommands() {
  static std::vector<Heard> heard;
  return heard;
}

// How loud each sound is and where it is placed: the shot and casing at 1.0
// (the casing 0.1 ahead), the two death sounds at 5.0 and 1.0 on the monster,
// the growl at 2.0 and a footstep at 5.0.
TEST_F(MonstersTest, EachSoundPlaysAtItsVolumeAndPlace) {
  HeardCommands().clear();
  velkor::SetSoundCommandObserver([](const velkor::SoundTask& task) {
    // Commands that move a sound or the listener are left out, so the list holds the starts and
    // stops.
    if (task.action == velkor::kSoundActionSetPosition || task.action == velkor::kSoundActionSetListener) return;
    HeardCommands().push_back({task.action, task.volume, task.transform.position});
  });
  const Vec3 p = game_.player_.position;  // facing +z
  const Vec3 target = p + Vec3{0, 0, 3};
  const Vec3 beside = p + Vec3{2, 0, 0};
  game_.state_ = 5;
  AddMonster(game_.monsters_, target, false);
  // The target has to growl before the shot, or there would be no voice for its death to stop.
  MonsterVoices(game_);  // the first growls, then is shot
  // Added after the first round of growls, so its own growl falls in the second round. At 2 units
  // to the side it is out of the line of fire.
  AddMonster(game_.monsters_, beside, false);
  EndPlays(game_.assets_.monster_);
  Shoot(game_);
  MonsterVoices(game_);
  // Sets up a player who has moved, at a time when a footstep is due.
  game_.moved_ = true;
  game_.frame_start_ = 10.0;
  Footstep(game_);
  // Removed before the checks, because a failed ASSERT leaves the test at once and the observer
  // would go on listening in later tests.
  velkor::SetSoundCommandObserver(nullptr);

  using velkor::kSoundActionPlay, velkor::kSoundActionPlayAt, velkor::kSoundActionStop;
  // In the order in which the commands must arrive; the stop falls between the two death sounds.
  // The empty positions are placeholders, since places are compared just for sounds played at a
  // position.
  const Heard expected[] = {
      {kSoundActionPlayAt, 2.0f, target},                   // growl
      {kSoundActionPlay, 1.0f, {}},                         // shot
      {kSoundActionPlayAt, 1.0f, p + Vec3{0, 0, 0.1f}},     // casing
      {kSoundActionPlayAt, 5.0f, target},                   // first death sound
      {kSoundActionStop, 0.0f, {}},                         // the growl ends
      {kSoundActionPlayAt, 1.0f, target},                   // second death sound
      {kSoundActionPlayAt, 2.0f, beside},                   // the live monster growls
      {kSoundActionPlay, 5.0f, {}},                         // footstep
  };
  const std::vector<Heard>& heard = HeardCommands();
  // A different count ends the test here, before the loop could index past the expected list.
  ASSERT_EQ(heard.size(), std::size(expected));
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].action, expected[i].action) << "command " << i;
    EXPECT_EQ(heard[i].volume, expected[i].volume) << "command " << i;
    if (expected[i].action == kSoundActionPlayAt) {
      EXPECT_NEAR(heard[i].at.x, expected[i].at.x, 1e-5f) << "command " << i;
      EXPECT_NEAR(heard[i].at.y, expected[i].at.y, 1e-5f) << "command " << i;
      EXPECT_NEAR(heard[i].at.z, expected[i].at.z, 1e-5f) << "command " << i;
    }
  }
}

TEST_F(MonstersTest, SpawnPlacesAMonsterAtTheEndOfALongStraightRun) {
  // An open hall with walls round it: every direction has a clear run.
  game_.level_ = MakeLevel(900, 900, false);
  // Leaves a wall one cell thick round the hall. From the middle a straight run to a side is about
  // 450 cells and to a corner about 634, which is why 700 bounds the distance below.
  FillRect(game_.level_, 1, 1, 898, 898, true);
  game_.player_.position = CellCentre(450, 450);
  // Comes after the new level is in place, so that the field used to check reachability belongs to
  // this hall.
  UseTarget({450, 450});
  SpawnMonster(game_);
  ASSERT_EQ(game_.monsters_.size(), 1u);
  const Monster& monster = game_.monsters_[0];
  EXPECT_TRUE(monster.chasing);
  const Cell cell = WorldToCell(game_.level_, monster.position);
  EXPECT_TRUE(WorkingField(game_).IsReachable(cell));
  const float d_column = static_cast<float>(cell.column - 450);
  const float d_row = static_cast<float>(cell.row - 450);
  const float distance = std::sqrt(d_column * d_column + d_row * d_row);
  // The lower bound lies one cell under 100, which leaves room for rounding to whole cells.
  EXPECT_GE(distance, 99.0f);
  EXPECT_LE(distance, 700.0f);
  EXPECT_TRUE(cell.column > 0 && cell.row > 0 && cell.column < 899 && cell.row < 899);
  // The further run goes on to the wall (the hall is narrower than its 1200
  // half-cell steps), not merely past the clear run.
  EXPECT_TRUE(cell.column <= 2 || cell.row <= 2 || cell.column >= 896 || cell.row >= 896)
      << "monster at " << cell.column << ", " << cell.row;
}

TEST_F(MonstersTest, SpawnNextToWallsInEveryDirectionAddsNothing) {
  game_.level_ = MakeLevel(400, 400, false);
  // The room is 101 cells wide with the player in the middle, so the longest run, into a corner,
  // is about 71 cells. That is short of the roughly 100 a spawn needs.
  FillRect(game_.level_, 150, 150, 250, 250, true);  // a room too small for a clear run
  game_.player_.position = CellCentre(200, 200);
  UseTarget({200, 200});
  SpawnMonster(game_);
  EXPECT_TRUE(game_.monsters_.empty());
}

}  // namespace
}  // namespace nevrin::testing
