// A player for whole games on the real data that goes where the story sends
// it: it hunts by the game's state (the story test is about what is heard
// afterwards, not about aiming), then walks only where the radio has said,
// waits on a stop call, walks on a little when the radio stays silent at the
// spot it named, and shoots once in the water for the casings.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "engine/hosts/headless/headless_host.h"
#include "game/game.h"
#include "game/level.h"
#include "whole/bot.h"

namespace nevrin::testing {

class RadioWalker {
 public:
  std::vector<velkor::headless::KeyEvent> OnFrame(int64_t frame);

  // Frame at which each story state was first seen (index = state), -1 if never.
  int64_t state_frames_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

 private:
  void FollowRadio(const Game& game, std::set<int32_t>& keys);
  // Walking into a door's edge stops the player dead: a step aside, as a
  // person would feel along the wall.
  bool StepAside(const Game& game, Vec3 towards, std::set<int32_t>& keys);

  KeyBoard board_;
  // To and fro across the lift hall, east first.
  Pacer pacer_{CellToWorld(1530, 1600), CellToWorld(1420, 1600)};
  bool shot_in_water_ = false;
  bool walked_ = false;
  Vec3 last_position_{};
  Vec3 aside_to_{};
  int aside_frames_ = 0;
  int waited_frames_ = 0;
};

}  // namespace nevrin::testing
