// A player for whole games in the headless host: reads the game's state each
// frame and answers with key events, steering by the navigation field.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/hosts/headless/headless_host.h"
#include "game/game.h"

namespace nevrin::testing {

class KeyBoard {
 public:
  // Events that turn the held set into `wanted`.
  std::vector<velkor::headless::KeyEvent> Change(const std::set<int32_t>& wanted);

 private:
  std::set<int32_t> held_;
};

// Angle in radians from the facing to the direction of `to`, positive to the
// left (increasing yaw).
float AngleTo(const Game& game, Vec3 to);
// Keys that turn towards `to`, and walk once roughly facing it.
void SteerTowards(const Game& game, Vec3 to, bool walk, std::set<int32_t>& keys);
// Turns to the monster and shoots every sixth frame while it is straight ahead.
void Hunt(const Game& game, const Monster& monster, int64_t frame, std::set<int32_t>& keys);
// Hunts the nearest live monster within `range`; false when there is none.
bool HuntNearest(const Game& game, float range, int64_t frame, std::set<int32_t>& keys);

// In play: the level's seven emitters sound (none on the title, the intro and
// the end screens).
bool InPlay(const Game& game);

// To and fro between two points, for the footsteps the story counts; heads
// for `first` to begin with.
class Pacer {
 public:
  Pacer(Vec3 first, Vec3 second) : first_(first), second_(second) {}
  void Step(const Game& game, std::set<int32_t>& keys);

 private:
  Vec3 first_;
  Vec3 second_;
  bool to_first_ = true;
};

// Story states 1 to 4 as every whole-game bot plays them: hunts the first
// monster, walks to its body, hunts the ambush and then paces, paces. While
// the story holds the player in state 3, Enter cuts quest voice 3 short when
// `skip_frozen_voice`, else the bot waits. False, with no keys, in any other
// state, which each bot plays its own way.
bool PlayFirstStates(const Game& game, int64_t frame, bool skip_frozen_voice, Pacer& pacer,
                     std::set<int32_t>& keys);

}  // namespace nevrin::testing
