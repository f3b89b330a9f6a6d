/*
 * Runs one game from reset to end screen. RunGame resets the state, shows the title and intro,
 * sets up the level, then alternates PlayFrame and EndFrame until a frame returns death or a win.
 * PlayFrame carries the story by moving state_ upward from 3 to 6; each stage waits on a quest
 * voice, a step countdown, a timer or the distance to a target. Stages are tested in ascending
 * order, so a stage entered in one block is already examined by the next block in the same frame.
 * EndFrame measures dt_, which the timers of the following frame use.
 */
#include "game/game_flow.h"

#include <cmath>
#include <iterator>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/host.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "game/guidance.h"
#include "game/monsters.h"
#include "game/plan.h"
#include "game/player.h"
#include "game/screens.h"

namespace nevrin {
namespace {

using velkor::IsKeyDown;
using velkor::IsKeyDownward;

constexpr int kAmbushDelaySeconds = 3;
constexpr double kTargetAStateSpawnDelay = 10.0;

// An index beyond the quest bank plays nothing, and IsQuestPlaying then answers false, so a stage
// that waits for a missing voice to end goes straight on.
void PlayQuest(const Game& game, size_t index) {
  if (index < game.assets_.quest_.size()) game.assets_.quest_[index].Play(1.0f);
}

bool IsQuestPlaying(const Game& game, size_t index) {
  return index < game.assets_.quest_.size() && game.assets_.quest_[index].IsPlaying();
}

// Straight-line distance in cells, walls ignored, and strictly below the radius: 3 columns and 4
// rows away is 5, which counts only if kTriggerRadius is more than 5.
bool IsWithinTrigger(const Game& game, Cell target) {
  const Cell player = PlayerCell(game);
  const float d_column = static_cast<float>(player.column - target.column);
  const float d_row = static_cast<float>(player.row - target.row);
  return std::sqrt(d_column * d_column + d_row * d_row) < kTriggerRadius;
}

}  // namespace

PlayKeys ReadPlayKeys() {
  PlayKeys keys;
  keys.forward = IsKeyDown(velkor::kKeyUp) || IsKeyDown(velkor::kKeyW);
  keys.backward = IsKeyDown(velkor::kKeyDown) || IsKeyDown(velkor::kKeyS);
  keys.left = IsKeyDown(velkor::kKeyLeft) || IsKeyDown(velkor::kKeyA);
  keys.right = IsKeyDown(velkor::kKeyRight) || IsKeyDown(velkor::kKeyD);
  keys.enter_held = IsKeyDown(velkor::kKeyEnter);
  keys.shoot = IsKeyDownward(velkor::kKeySpace);
  keys.escape = IsKeyDownward(velkor::kKeyEscape);
  return keys;
}

void ResetGame(Game& game) {
  game.screen_black_ = false;
  game.player_.last = 1.0f;
  game.footstep_period_ = 0.5;
  game.last_footstep_time_ = 0;
  // These point into assets_ and are switched to the water banks as the story advances, so a new
  // game has to point them back.
  game.footstep_bank_ = &game.assets_.concrete_;
  game.casing_bank_ = &game.assets_.casing_;
  game.move_sign_ = 1.0f;

  Guidance& guidance = game.guidance_;
  guidance.change_threshold_ = 0.5f;
  guidance.timer_ = 0;
  guidance.repeat_interval_ = 5.0;
  guidance.distance_due_ = false;
  guidance.direction_voice_.Stop();
  guidance.distance_voice_.Stop();
  guidance.on_ = false;
  game.steps_countdown_ = 0;
  game.quest5_started_ = false;
  game.kills_ = 0;
  guidance.last_distance_ = FLT_MAX;
  guidance.stop_pending_ = false;
  guidance.stop_voice_.Stop();
  guidance.announced_direction_ = {0, 1};

  game.monsters_.clear();
  game.emitters_.clear();
  game.state_ = 1;
  RemakePlan(game);
  // The last game may have ended on target A, so B is chosen again. In the first game field_b_ may
  // still be empty while the worker builds it; WorkingField does the waiting.
  SetCurrentTarget(game, game.target_b_, game.field_b_);
  guidance.waypoint_ = {static_cast<float>(game.target_b_.column), static_cast<float>(game.target_b_.row)};
}

void SetUpGame(Game& game) {
  game.player_.position = kPlayerStart;
  game.player_.orientation = kPlayerStartOrientation;
  velkor::Sound::SetListener(game.player_);
  AddMonster(game.monsters_, kFirstMonster, false);
  game.spawn_timer_ = kAmbushDelaySeconds;
  game.frozen_ = false;
  DrawStartMark(game);
  const SoundBank& ambient = game.assets_.ambient_;
  for (size_t i = 0; i < std::size(kEmitterPlaces); ++i) {
    // With fewer ambient sounds than places, the remaining emitters still get made, each with an
    // empty Sound.
    const velkor::Sound sound = i < ambient.size() ? ambient[i] : velkor::Sound();
    AddEmitter(game.emitters_, kEmitterPlaces[i].position, sound, kEmitterPlaces[i].volume);
  }
  // Taken last, so that the first dt_ leaves out the time spent on the title, the intro and this
  // set-up.
  game.frame_start_ = velkor::GetTime();
}

PlayOutcome PlayFrame(Game& game, const PlayKeys& keys) {
  const GameAssets& assets = game.assets_;
  // 1. The radio.
  if (game.guidance_.on_) GuidanceStep(game);
  // 2. Walking and turning.
  game.moved_ = false;
  // moved_ was cleared just above and so stays false while frozen. Freezing stops only walking and
  // turning: the shot, the monsters and the escape key still work.
  if (!game.frozen_) {
    Walk(game, keys.forward, keys.backward);
    Turn(game, keys.left, keys.right);
  }
  // 3. Enter skips quest voice 3.
  if (keys.enter_held && IsQuestPlaying(game, 3)) assets.quest_[3].Stop();
  // 4. The shot.
  if (keys.shoot) Shoot(game);
  // 5 and 6. Monsters; the helmet off or a catch ends the game.
  const bool caught = MonsterPass(game);
  // Leaves before the story is advanced, so being caught in the frame that reaches target A is a
  // death, not a win.
  if (keys.escape || caught) return PlayOutcome::kDeath;
  // 7. State 3: the ambush, then two kills and ten steps.
  if (game.state_ == 3 && !IsQuestPlaying(game, 3)) {
    game.frozen_ = false;
    // The outer test makes the ambush happen once. With 0.010 left and a dt_ of 0.017 the timer
    // falls to -0.007 and both monsters appear; from the next frame on it is no longer above zero.
    if (game.spawn_timer_ > 0) {
      game.spawn_timer_ -= game.dt_;
      if (game.spawn_timer_ <= 0) {
        AddMonster(game.monsters_, kAmbushMonsters[0], true);
        AddMonster(game.monsters_, kAmbushMonsters[1], true);
      }
    }
    if (game.kills_ >= 2 && game.steps_countdown_ == 0) {
      game.state_ = 4;
      PlayQuest(game, 4);
      // Also holds back the state 4 test below, which runs in this same frame and could otherwise
      // pass at once if quest voice 4 were missing.
      game.steps_countdown_ = 4;
    }
  }
  // 8. State 4: four steps after quest voice 4, then the guided walk.
  bool entered_state_5 = false;
  if (game.state_ == 4 && !IsQuestPlaying(game, 4) && game.steps_countdown_ <= 0) {
    game.guidance_.on_ = true;
    game.state_ = 5;
    game.steps_countdown_ = 30;
    entered_state_5 = true;
  }
  // 9. State 5: quest voice 5 after thirty steps; target B.
  if (game.state_ == 5) {
    if (!entered_state_5 && game.steps_countdown_ == 0 && !game.quest5_started_ && IsRadioQuiet(game)) {
      PlayQuest(game, 5);
      game.quest5_started_ = true;
      const double length = assets.quest_.size() > 5 ? SoundLength(assets.quest_[5]) : 0.0;
      // Two seconds beyond the end of the voice: a voice of 6.5 gives 8.5, and a missing one gives
      // 2.
      game.guidance_.timer_ = length + 2.0;
      game.footstep_bank_ = &assets.shallow_;
      game.casing_bank_ = &assets.casing_water_;
    }
    // Does not depend on quest voice 5: a player who gets to target B before the thirty steps are
    // up enters state 6 without hearing it.
    if (IsWithinTrigger(game, game.current_target_) && IsRadioQuiet(game)) {
      game.state_ = 6;
      PlayQuest(game, 6);
      SetCurrentTarget(game, game.target_a_, game.field_a_);
      game.steps_countdown_ = 30;
      // The ambush can leave this timer below zero. Without a new value the state 6 block, run
      // next in this same frame, would spawn a monster immediately.
      game.spawn_timer_ = kTargetAStateSpawnDelay;
    }
  }
  // 10. State 6: deep water, random monsters, target A.
  if (game.state_ == 6) {
    if (game.steps_countdown_ == 0) game.footstep_bank_ = &assets.deep_;
    game.spawn_timer_ -= game.dt_;
    if (game.spawn_timer_ <= 0) {
      // A fresh delay of 15 seconds plus the random part: drawing 12 gives 27 seconds to the next
      // monster.
      game.spawn_timer_ = static_cast<double>(velkor::GetRandom(0, 30) + 15);
      SpawnMonster(game);
    }
    if (IsWithinTrigger(game, game.target_a_) && IsRadioQuiet(game)) return PlayOutcome::kWin;
  }
  // 11. Footstep.
  Footstep(game);
  // 12. The screen stays black while playing. Nothing draws on it during
  // play, so once cleared it needs no clearing again: 8 MB a frame saved.
  if (!game.screen_black_) {
    velkor::ClearScreen();
    game.screen_black_ = true;
  }
  // 13 to 15. Listener, growls, ambient sources.
  UpdateListener(game);
  MonsterVoices(game);
  for (const Emitter& emitter : game.emitters_) {
    if (emitter.sound.IsPlaying()) {
      emitter.sound.SetPosition(emitter.position);
    } else {
      // Starting a source again whenever it is found silent is what keeps the ambient sounds
      // repeating.
      emitter.sound.PlayAt(emitter.volume, emitter.position);
    }
  }
  return PlayOutcome::kGoOn;
}

void EndFrame(Game& game) {
  const double elapsed = velkor::GetTime() - game.frame_start_;
  if (elapsed < kFrameSeconds) {
    // The cost of presenting is taken from the previous frame, as this one's is not known yet.
    // With 5 ms of work and 2 ms for presenting, it sleeps about 9.7 ms of the 16.7; with 15 and 3
    // the rest is negative and there is no sleep.
    const double rest = kFrameSeconds - elapsed - game.present_cost_;
    if (rest > 0) velkor::HostSleep(rest);
  }
  const double before = velkor::GetTime();
  velkor::ShowFrame();
  game.present_cost_ = velkor::GetTime() - before;
  // Covers the work, the sleep and the presenting, so timers follow real time even when a frame
  // runs long.
  game.dt_ = velkor::GetTime() - game.frame_start_;
  game.frame_start_ = velkor::GetTime();
}

void RunGame(Game& game) {
  ResetGame(game);
  RunTitleScreen(game);
  RunIntroScreen(game);
  SetUpGame(game);
  for (;;) {
    const PlayOutcome outcome = PlayFrame(game, ReadPlayKeys());
    if (outcome == PlayOutcome::kDeath) {
      RunDeathScreen(game);
      return;
    }
    if (outcome == PlayOutcome::kWin) {
      RunWinScreen(game);
      return;
    }
    EndFrame(game);
  }
}

}  // namespace nevrin
