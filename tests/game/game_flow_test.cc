/*
 * Plays the game through its numbered states one frame at a time and checks what moves it from one
 * state to the next. SetUp prepares an open level with two targets, resets and sets up the game
 * and puts the player far from both. A test then writes the state, timers and counters it needs
 * straight into game_ and calls Frame, which advances the clock and hands the keys to PlayFrame.
 * Voices are ended by hand with EndPlays or EndAllPlays, because some transitions wait for a
 * voice.
 */
#include "game/game_flow.h"

#include <algorithm>

#include "engine/present/screen.h"
#include "game/guidance.h"
#include "game_fixture.h"

namespace nevrin::testing {
namespace {

class GameFlowTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A white image counts as floor throughout, since a floor pixel needs red, green and blue
    // above 250. White is also what the plan must return to in a second game.
    game_.assets_.level_image_.Create(400, 400);
    for (velkor::Rgba& pixel : game_.assets_.level_image_.storage_->pixels_) pixel = {255, 255, 255, 255};
    game_.target_a_ = {300, 300};
    game_.target_b_ = {200, 100};
    // Both fields are in place before SetUpGame makes target B the current one.
    game_.field_a_ = EuclideanField(game_.level_, game_.target_a_);
    game_.field_b_ = EuclideanField(game_.level_, game_.target_b_);
    ResetGame(game_);
    SetUpGame(game_);
    // Set last, so that the reset and the setup cannot move the player again. From here target B
    // is 100 cells away and target A about 141, both well beyond the 20 cells at which a target
    // counts as reached.
    game_.player_.position = CellCentre(200, 200);
    game_.dt_ = 1.0 / 60;
  }

  // Moves the clock on by one dt_ before the frame runs, so that steps timed by frame_start_ and
  // timers run down by dt_ advance together.
  PlayOutcome Frame(PlayKeys keys = {}) {
    game_.frame_start_ += game_.dt_;
    return PlayFrame(game_, keys);
  }
};

TEST_F(GameFlowTest, EscapeOnTheFirstFrameDies) {
  PlayKeys keys;
  keys.escape = true;
  EXPECT_EQ(Frame(keys), PlayOutcome::kDeath);
}

TEST_F(GameFlowTest, PlayShowsABlackScreenWhateverTheScreensBeforeDrew) {
  velkor::Sprite& screen = velkor::CurrentScreen()->backbuffer_;
  screen.Create(16, 16);
  // Accepts opaque black as well as an all-zero word, so a pixel that was cleared but not drawn
  // also passes.
  auto black = [&screen] {
    for (int i = 0; i < 16 * 16; ++i)
      if (screen.Pixels()[i].Word() != velkor::Rgba{0, 0, 0, 255}.Word() && screen.Pixels()[i].Word() != 0) return false;
    return true;
  };
  // The second round checks that a new game also covers what was left on the screen after an
  // earlier one.
  for (int game = 0; game < 2; ++game) {
    screen.Pixels()[37] = {255, 255, 255, 255};  // the title or an end screen
    ResetGame(game_);
    SetUpGame(game_);
    Frame();
    EXPECT_TRUE(black()) << "game " << game;
    Frame();
    EXPECT_TRUE(black()) << "game " << game;
  }
}

TEST_F(GameFlowTest, SecondGameStartsCleanWithOneMonsterAndSevenEmitters) {
  // Dirties what a finished game leaves behind: a late state, two extra chasing monsters, a
  // painted plan pixel and target A as the current one. If the list were not emptied, the single
  // monster expected below would come on top of these.
  game_.state_ = 6;
  AddMonster(game_.monsters_, {1, 0, -1}, true);
  AddMonster(game_.monsters_, {2, 0, -1}, true);
  game_.plan_.storage_->pixels_[5] = {255, 64, 64, 255};
  SetCurrentTarget(game_, game_.target_a_, game_.field_a_);
  ResetGame(game_);
  SetUpGame(game_);
  EXPECT_EQ(game_.state_, 1);
  EXPECT_EQ(game_.monsters_.size(), 1u);
  EXPECT_FALSE(game_.monsters_[0].chasing);
  EXPECT_EQ(game_.emitters_.size(), 7u);
  EXPECT_EQ(game_.current_target_, game_.target_b_);
  EXPECT_EQ(game_.plan_.storage_->pixels_[5], (velkor::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(game_.footstep_bank_, &game_.assets_.concrete_);
  EXPECT_FALSE(game_.guidance_.on_);
}

TEST_F(GameFlowTest, StateThreeWaitsForQuestThreeThenSpringsTheAmbush) {
  game_.state_ = 3;
  game_.frozen_ = true;
  // The freeze lasts as long as this voice, so it has to be playing before the first frame.
  game_.assets_.quest_[3].Play(1.0f);
  const Vec3 start = game_.player_.position;
  PlayKeys walk;
  walk.forward = true;
  Frame(walk);
  EXPECT_TRUE(game_.frozen_);
  EXPECT_EQ(game_.player_.position.z, start.z) << "frozen: the arrows do nothing";
  EndPlays(game_.assets_.quest_[3]);
  Frame();
  EXPECT_FALSE(game_.frozen_);
  size_t monsters = game_.monsters_.size();
  // At 60 frames a second the 3 s delay is about 180 frames: after 170 more (2.83 s) nothing has
  // come, and after 190 (3.17 s) both monsters are there.
  for (int frame = 0; frame < 170; ++frame) Frame();
  EXPECT_EQ(game_.monsters_.size(), monsters);
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_EQ(game_.monsters_.size(), monsters + 2) << "two chasing monsters after 3 s";
}

TEST_F(GameFlowTest, StateThreeNeedsTwoKillsAndTenSteps) {
  struct Row {
    int kills;
    int countdown;
  };
  // Both conditions are needed: {3, 10} has kills enough but steps left, {1, 0} has no steps left
  // but one kill too few. Three kills pass as well as two.
  const Row rows[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 10}};
  for (const Row& row : rows) {
    game_.state_ = 3;
    game_.kills_ = row.kills;
    game_.steps_countdown_ = row.countdown;
    // Plays from earlier rows are still counted, so each row compares the difference.
    const int quest_4_plays = PlayCount(game_.assets_.quest_[4]);
    Frame();
    const bool moves_on = row.kills >= 2 && row.countdown == 0;
    const std::string at = "kills " + std::to_string(row.kills) + ", countdown " + std::to_string(row.countdown);
    EXPECT_EQ(game_.state_, moves_on ? 4 : 3) << at;
    EXPECT_EQ(PlayCount(game_.assets_.quest_[4]) - quest_4_plays, moves_on ? 1 : 0) << at;
    if (moves_on) EXPECT_EQ(game_.steps_countdown_, 4) << at;
  }
}

TEST_F(GameFlowTest, StateFourNeedsFootstepsNotTime) {
  game_.state_ = 4;
  game_.steps_countdown_ = 4;
  // Ten seconds of standing still must leave the state alone.
  for (int frame = 0; frame < 600; ++frame) Frame();
  EXPECT_EQ(game_.state_, 4);
  PlayKeys walk;
  walk.forward = true;
  // Stops at the frame that changes the state, so the countdown is still the fresh 30 when it is
  // checked.
  for (int frame = 0; frame < 200 && game_.state_ == 4; ++frame) Frame(walk);
  EXPECT_EQ(game_.state_, 5);
  EXPECT_TRUE(game_.guidance_.on_);
  EXPECT_EQ(game_.steps_countdown_, 30);
  EXPECT_FALSE(game_.quest5_started_);
}

TEST_F(GameFlowTest, QuestFiveChangesTheBanksAndHoldsTheRadioBack) {
  game_.state_ = 5;
  game_.guidance_.on_ = false;  // keep the radio itself quiet here
  game_.steps_countdown_ = 0;
  game_.player_.position = CellCentre(200, 380);
  Frame();
  EXPECT_TRUE(game_.quest5_started_);
  EXPECT_EQ(game_.footstep_bank_, &game_.assets_.shallow_);
  EXPECT_EQ(game_.casing_bank_, &game_.assets_.casing_water_);
  // The timer is the length of the quest voice plus 2 s, here 1.0 + 2.0 = 3.0, so guidance does
  // not talk over it.
  EXPECT_DOUBLE_EQ(game_.guidance_.timer_, SoundLength(game_.assets_.quest_[5]) + 2.0);
  EXPECT_DOUBLE_EQ(SoundLength(game_.assets_.quest_[5]), 1.0);
}

TEST_F(GameFlowTest, ReachingTargetBWaitsForAQuietRadio) {
  game_.state_ = 5;
  game_.guidance_.on_ = true;
  game_.quest5_started_ = true;
  game_.steps_countdown_ = 0;
  // The long timer, together with a waypoint straight along the announced direction, keeps
  // guidance from speaking and making the radio busy by itself.
  game_.guidance_.timer_ = 100;
  game_.player_.position = CellCentre(200, 110);
  game_.guidance_.waypoint_ = {200, 100};
  game_.guidance_.announced_direction_ = {0, -1};
  game_.assets_.quest_[5].Play(1.0f);
  Frame();
  EXPECT_EQ(game_.state_, 5) << "quest voice 5 still speaking";
  EndAllPlays();
  game_.guidance_.stop_pending_ = false;
  Frame();
  EXPECT_EQ(game_.state_, 6);
  EXPECT_EQ(game_.current_target_, game_.target_a_);
  // The new 10 s timer is already one dt_ down, so state 6 starts counting in the frame that
  // enters it.
  EXPECT_DOUBLE_EQ(game_.spawn_timer_, 10.0 - game_.dt_);
  EXPECT_EQ(game_.steps_countdown_, 30);
}

TEST_F(GameFlowTest, StateSixWinsAtTargetAAndTurnsDeepAfterThirtySteps) {
  game_.state_ = 6;
  SetCurrentTarget(game_, game_.target_a_, game_.field_a_);
  game_.steps_countdown_ = 0;
  game_.spawn_timer_ = 10;
  Frame();
  EXPECT_EQ(game_.footstep_bank_, &game_.assets_.deep_);
  // 19 rows from target A, just inside the limit of 20.
  game_.player_.position = CellCentre(300, 319);
  EXPECT_EQ(Frame(), PlayOutcome::kWin);
}

// Within 20 cells means a Euclidean distance between cells strictly below
// 20: a diagonal 19.8 cells away counts (28 by rows plus columns), 20 cells
// straight along a row does not.
TEST_F(GameFlowTest, TargetCountsWithinTwentyCellsEuclidean) {
  // The pair 15 and 14 gives 225 + 196 = 421, above 20 squared = 400, so it misses, while 14 and
  // 14 gives 392 and wins. Negative offsets check that the sign does not matter.
  const struct {
    int32_t d_column, d_row;
    bool wins;
  } rows[] = {{19, 0, true}, {20, 0, false}, {0, -19, true}, {0, -20, false},
              {14, 14, true}, {-14, -14, true}, {15, 14, false}, {-14, 15, false}};
  for (const auto& row : rows) {
    game_.state_ = 6;
    SetCurrentTarget(game_, game_.target_a_, game_.field_a_);
    game_.steps_countdown_ = 30;
    game_.spawn_timer_ = 10;
    game_.player_.position =
        CellCentre(game_.target_a_.column + row.d_column, game_.target_a_.row + row.d_row);
    EXPECT_EQ(Frame() == PlayOutcome::kWin, row.wins) << row.d_column << ", " << row.d_row << " cells";
  }
}

// In state 6 a monster comes every 15 to 45 seconds.
TEST_F(GameFlowTest, StateSixSpawnsAgainAfterFifteenToFortyFiveSeconds) {
  game_.state_ = 6;
  SetCurrentTarget(game_, game_.target_a_, game_.field_a_);
  game_.steps_countdown_ = 30;
  double shortest = 1e9, longest = 0;
  for (int spawn = 0; spawn < 600; ++spawn) {  // misses 15 or 45 with odds below 1e-8
    // Emptied each round, so that hundreds of spawned monsters neither pile up nor catch the
    // player.
    game_.monsters_.clear();
    // Half a frame left makes the timer run out in the very next frame, which draws a new one.
    game_.spawn_timer_ = game_.dt_ / 2;
    Frame();
    shortest = std::min(shortest, game_.spawn_timer_);
    longest = std::max(longest, game_.spawn_timer_);
  }
  // Exact values can be expected because the new timer is not reduced in the frame that draws it.
  EXPECT_EQ(shortest, 15.0);
  EXPECT_EQ(longest, 45.0);
}

TEST_F(GameFlowTest, EmittersRepeatTheirSoundsWhilePlaying) {
  Frame();
  EXPECT_EQ(PlayCount(game_.assets_.ambient_), 7);
  Frame();
  EXPECT_EQ(PlayCount(game_.assets_.ambient_), 7) << "still playing: moved, not restarted";
  // Ending one sound of the bank must bring its emitter back within one frame, which restores the
  // total of 7.
  EndPlays(game_.assets_.ambient_[2]);
  Frame();
  EXPECT_EQ(PlayCount(game_.assets_.ambient_), 7);
}

}  // namespace
}  // namespace nevrin::testing
