/*
 * Turns the game's state into the set of keys a bot wants held this frame, and that set into key
 * events. The steering and hunting functions only add to the caller's set, so it has to start each
 * frame empty or old keys stay down. KeyBoard::Change then compares it with the keys held before.
 */
#include "whole/bot.h"

#include <cmath>
#include <numbers>

#include "engine/core/keys.h"

namespace nevrin::testing {

std::vector<velkor::headless::KeyEvent> KeyBoard::Change(const std::set<int32_t>& wanted) {
  std::vector<velkor::headless::KeyEvent> events;
  // Releases go out before presses, and a key in both sets gives no event: from {Left, Up} to {Up,
  // Space}, Left is released and Space pressed.
  for (int32_t key : held_)
    if (!wanted.count(key)) events.push_back({key, false});
  for (int32_t key : wanted)
    if (!held_.count(key)) events.push_back({key, true});
  held_ = wanted;
  return events;
}

float AngleTo(const Game& game, Vec3 to) {
  const Vec3 facing = Facing(game.player_.orientation);
  const Vec3 d = to - game.player_.position;
  const float wanted = std::atan2(d.x, d.z);
  const float current = std::atan2(facing.x, facing.z);
  // Can exceed half a turn: 3.0 - (-3.0) = 6.0 wraps to about -0.28, a short turn right.
  float diff = wanted - current;
  while (diff > std::numbers::pi_v<float>) diff -= 2 * std::numbers::pi_v<float>;
  while (diff < -std::numbers::pi_v<float>) diff += 2 * std::numbers::pi_v<float>;
  return diff;
}

void SteerTowards(const Game& game, Vec3 to, bool walk, std::set<int32_t>& keys) {
  const float diff = AngleTo(game, to);
  // At 60 frames per second one frame turns about 0.026 rad, less than this band's full width of
  // 0.04, so turning settles instead of swinging across it.
  constexpr float kTolerance = 0.02f;
  if (diff > kTolerance) keys.insert(velkor::kKeyLeft);
  if (diff < -kTolerance) keys.insert(velkor::kKeyRight);
  if (walk && std::fabs(diff) < 0.3f) keys.insert(velkor::kKeyUp);
}

bool HuntNearest(const Game& game, float range, int64_t frame, std::set<int32_t>& keys) {
  const Monster* nearest = nullptr;
  float best = range * range;
  for (const Monster& monster : game.monsters_) {
    if (monster.dead) continue;
    const Vec3 d = monster.position - game.player_.position;
    if (Dot(d, d) < best) {
      best = Dot(d, d);
      nearest = &monster;
    }
  }
  if (nearest != nullptr) Hunt(game, *nearest, frame, keys);
  return nearest != nullptr;
}

void Hunt(const Game& game, const Monster& monster, int64_t frame, std::set<int32_t>& keys) {
  SteerTowards(game, monster.position, false, keys);
  // Space is wanted for one frame in six, so it is released between shots and each is a new press.
  if (std::fabs(AngleTo(game, monster.position)) < 0.02f && frame % 6 == 0) keys.insert(velkor::kKeySpace);
}

bool InPlay(const Game& game) { return game.emitters_.size() == 7; }

void Pacer::Step(const Game& game, std::set<int32_t>& keys) {
  const Vec3 to = to_first_ ? first_ : second_;
  const Vec3 d = to - game.player_.position;
  // The flip takes effect on the next call; 0.05 is a squared distance, about 0.22 units.
  if (Dot(d, d) < 0.05f) to_first_ = !to_first_;
  SteerTowards(game, to, true, keys);
}

bool PlayFirstStates(const Game& game, int64_t frame, bool skip_frozen_voice, Pacer& pacer,
                     std::set<int32_t>& keys) {
  switch (game.state_) {
    case 1:
      Hunt(game, game.monsters_[0], frame, keys);
      return true;
    case 2:
      SteerTowards(game, game.monsters_[0].position, true, keys);
      return true;
    case 3:
      if (game.frozen_) {
        if (skip_frozen_voice) keys.insert(velkor::kKeyEnter);
      } else if (!HuntNearest(game, 100.0f, frame, keys)) {
        pacer.Step(game, keys);
      }
      return true;
    case 4:
      pacer.Step(game, keys);
      return true;
    default:
      return false;
  }
}

}  // namespace nevrin::testing
