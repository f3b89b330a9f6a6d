// A game on a small level built in code, with silent sounds whose play
// counts the tests read and reset (no mixer runs here).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/game.h"
#include "test_level.h"

namespace nevrin::testing {

inline velkor::Sound FakeSound(int64_t frames = 44100) {
  velkor::Sound sound;
  sound.instance_ = std::make_shared<velkor::SoundInstance>();
  sound.instance_->data_.resize(static_cast<size_t>(frames) * 4);
  return sound;
}

inline SoundBank FakeBank(int count) {
  SoundBank bank;
  for (int i = 0; i < count; ++i) bank.push_back(FakeSound());
  return bank;
}

inline int PlayCount(const velkor::Sound& sound) {
  return sound.IsEmpty() ? 0 : sound.instance_->play_count_.load();
}

inline int PlayCount(const SoundBank& bank) {
  int total = 0;
  for (const velkor::Sound& sound : bank) total += PlayCount(sound);
  return total;
}

// What the mixer does when a play ends or a stop arrives.
inline void EndPlays(const velkor::Sound& sound) {
  if (!sound.IsEmpty()) sound.instance_->play_count_ = 0;
}
inline void EndPlays(const SoundBank& bank) {
  for (const velkor::Sound& sound : bank) EndPlays(sound);
}

inline NavigationField EuclideanField(const Level& level, Cell target) {
  NavigationField field = MakeField(level.width_, level.height_, kWallValue);
  for (int32_t row = 0; row < level.height_; ++row) {
    for (int32_t column = 0; column < level.width_; ++column) {
      if (!level.IsFloor({column, row})) continue;
      const double dc = column - target.column;
      const double dr = row - target.row;
      SetValue(field, column, row, std::sqrt(dc * dc + dr * dr));
    }
  }
  return field;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameAssets& a = game_.assets_;
    a.music_ = FakeSound();
    a.intro_ = FakeSound();
    a.push_ = FakeBank(2);
    for (SoundBank* bank : {&a.concrete_, &a.wet_, &a.shallow_, &a.deep_}) *bank = FakeBank(25);
    a.shot_ = FakeBank(3);
    a.casing_ = FakeBank(6);
    a.casing_water_ = FakeBank(3);
    a.monster_death_ = FakeBank(6);
    a.monster_ = FakeBank(4);
    a.quest_ = FakeBank(8);
    a.direction_ = FakeBank(12);
    a.distance_ = FakeBank(31);
    a.stop_ = FakeBank(3);
    a.ambient_ = FakeBank(7);
    game_.level_ = MakeLevel(400, 400, true);
    game_.footstep_bank_ = &a.concrete_;
    game_.casing_bank_ = &a.casing_;
    game_.dt_ = 1.0 / 60;
    game_.player_.position = CellCentre(200, 200);
    game_.player_.orientation = {1, 0, 0, 0};  // facing +z, down the rows
    game_.plan_.Create(400, 400);
  }

  // A field of straight-line distances to `target` over the current level
  // (what the built field approximates, at no build cost), made the working one.
  void UseTarget(Cell target) {
    game_.field_b_ = EuclideanField(game_.level_, target);
    game_.target_b_ = target;
    SetCurrentTarget(game_, target, game_.field_b_);
  }

  void EndAllPlays() {
    const GameAssets& a = game_.assets_;
    for (const SoundBank* bank : {&a.push_, &a.concrete_, &a.wet_, &a.shallow_, &a.deep_, &a.shot_, &a.casing_,
                                  &a.casing_water_, &a.monster_death_, &a.monster_, &a.quest_, &a.direction_,
                                  &a.distance_, &a.stop_, &a.ambient_})
      EndPlays(*bank);
    EndPlays(a.music_);
    EndPlays(a.intro_);
  }

  Game game_;
};

}  // namespace nevrin::testing
