/*
 * Moves and turns the player by amounts scaled with dt_, and turns movement into footsteps. Walk
 * must run before Footstep in a frame: it clears moved_ and sets it again only after a step the
 * level allows, and Footstep reads it.
 */
#include "game/player.h"

#include <cmath>
#include <numbers>

#include "game/plan.h"

namespace nevrin {
namespace {

// q times the yaw quaternion (cos h, 0, sin h, 0), not renormalised.
Quat TurnBy(Quat q, float h) {
  const float c = std::cos(h);
  const float s = std::sin(h);
  return {q.w * c - q.y * s, q.x * c - q.z * s, q.y * c + q.w * s, q.z * c + q.x * s};
}

}  // namespace

void Walk(Game& game, bool forward, bool backward) {
  game.moved_ = false;
  Vec3 delta{0, 0, 0};
  const Vec3 facing = Facing(game.player_.orientation);
  const float length = static_cast<float>(game.dt_) * kWalkingSpeed;
  if (forward) {
    game.move_sign_ = 1.0f;
    delta = facing * length;
  }
  if (backward) {
    game.move_sign_ = -1.0f;
    delta = facing * -length;
  }
  // A zero delta, from no key or a dt_ of 0, skips the walkability test and leaves moved_ false.
  const bool zero = delta.x == 0 && delta.y == 0 && delta.z == 0;
  if (!zero && IsWalkable(game.level_, game.player_.position, delta)) {
    game.player_.position = game.player_.position + delta;
    game.moved_ = true;
  }
}

void Turn(Game& game, bool left, bool right) {
  // Half the angle, as a quaternion needs: one second gives pi/4 here and a turn of pi/2, so 90
  // degrees a second.
  const float h = static_cast<float>(game.dt_ * (std::numbers::pi / 4));
  if (left) game.player_.orientation = TurnBy(game.player_.orientation, h);
  if (right) game.player_.orientation = TurnBy(game.player_.orientation, -h);
}

void Footstep(Game& game) {
  // Exactly one period is not enough; the time since the last step must exceed it.
  if (!game.moved_ || !(game.frame_start_ - game.last_footstep_time_ > game.footstep_period_)) return;
  if (game.footstep_bank_ != nullptr) RandomSound(*game.footstep_bank_).Play(kFootstepVolume);
  DrawFootprint(game);
  game.last_footstep_time_ = game.frame_start_;
  if (game.steps_countdown_ > 0) --game.steps_countdown_;
}

void UpdateListener(const Game& game) { velkor::Sound::SetListener(game.player_); }

}  // namespace nevrin
