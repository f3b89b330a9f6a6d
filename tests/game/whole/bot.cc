/*
 * Turns the state of a running game into the keys a player would hold. The steering and hunting
 * functions only add to a set of wanted keys; KeyBoard then compares that set with the one of the
 * call before and gives the changes as events. It therefore needs the full set every time, since a
 * key left out is released.
 */
#include "whole/bot.h"

#include <cmath>
#include <numbers>

#include "engine/core/keys.h"

namespace nevrin::testing {

std::vector<velkor::headless::KeyEvent> KeyBoard::Change(const std::set<int32_t>& wanted) {
  std::vector<velkor::headless::KeyEvent> events;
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
  // The difference can pass half a turn: 3.0 - (-3.0) = 6.0 wraps to -0.28, the short way round.
  float diff = wanted - current;
  while (diff > std::numbers::pi_v<float>) diff -= 2 * std::numbers::pi_v<float>;
  while (diff < -std::numbers::pi_v<float>) diff += 2 * std::numbers::pi_v<float>;
  return diff;
}

void SteerTowards(const Game& game, Vec3 to, bool walk, std::set<int32_t>& keys) {
  const float diff = AngleTo(game, to);
  // A turn of 1.5 degrees is 0.026 radians, less than the 0.04 between both limits, so steering
  // settles and doesn't swing.
  constexpr float kTolerance = 0.02f;
  if (diff > kTolerance) keys.insert(velkor::kKeyLeft);
  if (diff < -kTolerance) keys.insert(velkor::kKeyRight);
  if (walk && std::fabs(diff) < 0.3f) keys.insert(velkor::kKeyUp);
}

bool HuntNearest(const Game& game, float range, int64_t frame, std::set<int32_t>& keys) {
  const Monster* nearest = nullptr;
  // Squared distances are compared, and a monster exactly at the range is left out.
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
  if (std::fabs(AngleTo(game, monster.position)) < 0.02f && frame % 6 == 0) keys.insert(velkor::kKeySpace);
}

}  // namespace nevrin::testing
