// The state of NEVRIN 3D in plain structures: the assets loaded once, the
// level and its navigation fields, and everything a game resets.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/sound/sound.h"
#include "engine/draw/sprite.h"
#include "game/field_builds.h"
#include "game/level.h"
#include "game/navigation.h"
#include "game/screen_lines.h"

namespace nevrin {

using SoundBank = std::vector<velkor::Sound>;

struct GameAssets {
  velkor::Sound music_;
  velkor::Sound intro_;
  SoundBank push_;
  velkor::Sprite headphones_;
  velkor::Sprite level_image_;
  SoundBank concrete_;
  SoundBank wet_;
  SoundBank shallow_;
  SoundBank deep_;
  SoundBank shot_;
  SoundBank casing_;
  SoundBank casing_water_;
  SoundBank monster_death_;
  SoundBank monster_;
  SoundBank quest_;
  SoundBank direction_;
  SoundBank distance_;
  SoundBank stop_;
  SoundBank ambient_;
  // From their own pack; all empty without it.
  ScreenLines screen_lines_;
};

// A point or direction in grid terms (column, row), as floats.
struct GridVector {
  float column = 0;
  float row = 0;
};

struct Guidance {
  bool on_ = false;
  GridVector waypoint_;
  double timer_ = 0;
  double repeat_interval_ = 5.0;
  float change_threshold_ = 0.5f;
  float last_distance_ = FLT_MAX;
  GridVector announced_direction_{0, 1};
  bool distance_due_ = false;
  bool stop_pending_ = false;
  velkor::Sound direction_voice_;
  velkor::Sound distance_voice_;
  velkor::Sound stop_voice_;
};

struct Game {
  Game() = default;
  Game(const Game&) = delete;  // the bank pointers point into this object
  Game& operator=(const Game&) = delete;

  GameAssets assets_;
  Level level_;
  Cell target_a_;
  Cell target_b_;
  // Read them through WorkingField only: until their builds finish they are
  // empty.
  NavigationField field_a_;
  NavigationField field_b_;
  // The field all users read: the current target's (fields never change once
  // built, so it is not copied).
  const NavigationField* field_ = &field_b_;
  Cell current_target_;

  velkor::Transform player_;
  std::vector<Monster> monsters_;
  std::vector<Emitter> emitters_;
  velkor::Sprite plan_;

  int state_ = 1;
  int steps_countdown_ = 0;
  int kills_ = 0;
  bool frozen_ = false;
  double spawn_timer_ = 3.0;
  bool quest5_started_ = false;
  Guidance guidance_;

  float move_sign_ = 1.0f;
  bool moved_ = false;
  double footstep_period_ = 0.5;
  double last_footstep_time_ = 0;
  const SoundBank* footstep_bank_ = nullptr;
  const SoundBank* casing_bank_ = nullptr;

  double frame_start_ = 0;
  double dt_ = 0;
  double present_cost_ = 0;
  // The backbuffer is all black: cleared by the play loop, nothing drawn
  // since. Every game starts with it false (the title and intro draw).
  bool screen_black_ = false;

  // Builds of field_a_ and field_b_ still running; last, so that it is gone
  // (its worker waited for) before the level it reads.
  std::unique_ptr<TargetFieldBuilds> field_builds_;
};

// The one game the process runs.
Game& TheGame();

// A uniformly chosen sound of the bank (an empty Sound for an empty bank).
const velkor::Sound& RandomSound(const SoundBank& bank);
// Makes `field` the working field and its target the current one.
void SetCurrentTarget(Game& game, Cell target, const NavigationField& field);
// The working field, once the builds of both fields have finished.
const NavigationField& WorkingField(Game& game);
Cell PlayerCell(const Game& game);

}  // namespace nevrin
