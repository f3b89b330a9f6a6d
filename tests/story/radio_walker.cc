#include "story/radio_walker.h"

#include <cmath>

#include "engine/core/keys.h"
#include "engine/sound/sound.h"
#include "game/level.h"

namespace nevrin::testing {

std::vector<velkor::headless::KeyEvent> RadioWalker::OnFrame(int64_t frame) {
  const Game& game = TheGame();
  std::set<int32_t> keys;
  if (!InPlay(game) || game.state_ == 7) {
    if (game.state_ == 7 && state_frames_[7] < 0) state_frames_[7] = frame;
    // Any key on the title, Enter on the intro.
    if (game.state_ != 7 && frame % 20 < 2) keys.insert(velkor::kKeyEnter);
    return board_.Change(keys);
  }
  if (state_frames_[game.state_] < 0) state_frames_[game.state_] = frame;
  if (PlayFirstStates(game, frame, /*skip_frozen_voice=*/false, pacer_, keys)) return board_.Change(keys);
  if (HuntNearest(game, 4.0f, frame, keys)) return board_.Change(keys);
  if (!shot_in_water_ && game.casing_bank_ == &game.assets_.casing_water_) {
    keys.insert(velkor::kKeySpace);
    shot_in_water_ = true;
    return board_.Change(keys);
  }
  FollowRadio(game, keys);
  return board_.Change(keys);
}

// Like a player who hears the radio: turns while the clock direction is
// spoken, walks once the distance follows, stands still after "stop" until
// the next call, and stops at the spot the radio named.
void RadioWalker::FollowRadio(const Game& game, std::set<int32_t>& keys) {
  const Guidance& radio = game.guidance_;
  if (radio.stop_pending_) return;
  const Vec3 to = CellToWorld(radio.waypoint_.column + 0.5f, radio.waypoint_.row + 0.5f);
  const Vec3 d = to - game.player_.position;
  if (Dot(d, d) < 0.3f * 0.3f) {
    // Arrived, and nothing more is said: go on the way it faces; the radio
    // answers a wrong way with "stop" and a fresh call.
    if (++waited_frames_ > 5 * 60) keys.insert(velkor::kKeyUp);
    return;
  }
  waited_frames_ = 0;
  if (StepAside(game, to, keys)) return;
  SteerTowards(game, to, !radio.distance_due_, keys);
  walked_ = keys.count(velkor::kKeyUp) != 0;
}

bool RadioWalker::StepAside(const Game& game, Vec3 towards, std::set<int32_t>& keys) {
  const Vec3 position = game.player_.position;
  const bool blocked = walked_ && position.x == last_position_.x && position.z == last_position_.z;
  last_position_ = position;
  if (blocked && aside_frames_ == 0) {
    const Vec3 d = towards - position;
    const float ahead = std::atan2(d.x, d.z);
    for (const float turn : {0.35f, -0.35f, 0.7f, -0.7f, 1.2f, -1.2f, 1.6f, -1.6f}) {
      const Vec3 step{0.6f * std::sin(ahead + turn), 0.0f, 0.6f * std::cos(ahead + turn)};
      if (IsWalkable(game.level_, position, step)) {
        aside_to_ = position + step;
        aside_frames_ = 90;
        break;
      }
    }
  }
  if (aside_frames_ > 0) {
    --aside_frames_;
    const Vec3 d = aside_to_ - position;
    if (Dot(d, d) < 0.05f * 0.05f) aside_frames_ = 0;
  }
  if (aside_frames_ == 0) {
    walked_ = false;
    return false;
  }
  SteerTowards(game, aside_to_, true, keys);
  walked_ = keys.count(velkor::kKeyUp) != 0;
  return true;
}

}  // namespace nevrin::testing
