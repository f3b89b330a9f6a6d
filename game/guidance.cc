/*
 * Speaks the way to a waypoint: a clock direction, then a distance, and a stop call when the
 * player strays. GuidanceStep drives it through the voices, flags and timer in game.guidance_;
 * AnnounceWaypoint picks both voices but starts only the direction, leaving the distance to a
 * later step. A pending stop call keeps the radio from being quiet, and the step that sees it end
 * may announce again without waiting for the timer.
 */
#include "game/guidance.h"

#include <cmath>
#include <numbers>

#include "engine/core/random.h"

namespace nevrin {
namespace {

constexpr int kClockDirections = 12;
constexpr int kLongestDistanceVoice = 30;

bool IsPlayingAt(const SoundBank& bank, size_t index) { return index < bank.size() && bank[index].IsPlaying(); }

// (to - from) normalised; (0, 0) when they (nearly) coincide.
GridVector DirectionBetween(Cell from, GridVector to) {
  const float column = to.column - static_cast<float>(from.column);
  const float row = to.row - static_cast<float>(from.row);
  const float length_squared = column * column + row * row;
  // Dividing by a length near 0 would give a wild direction; (0, 0) fails the length tests in
  // GuidanceStep, so a player on the waypoint's cell is never off bearing.
  if (length_squared <= 1e-9f) return {0, 0};
  const float length = std::sqrt(length_squared);
  return {column / length, row / length};
}

float LengthSquared(GridVector v) { return v.column * v.column + v.row * v.row; }

}  // namespace

bool IsRadioQuiet(const Game& game) {
  const Guidance& guidance = game.guidance_;
  return !guidance.direction_voice_.IsPlaying() && !guidance.distance_voice_.IsPlaying() &&
         !IsPlayingAt(game.assets_.quest_, 5) && !IsPlayingAt(game.assets_.quest_, 6) && !guidance.stop_pending_;
}

double SoundLength(const velkor::Sound& sound) {
  if (sound.IsEmpty()) return 0;
  return static_cast<double>(sound.instance_->FrameCount()) / 44100.0;
}

float DistanceToWaypoint(const Game& game) {
  const Vec3 waypoint = CellToWorld(game.guidance_.waypoint_.column, game.guidance_.waypoint_.row);
  const Vec3 d = game.player_.position - waypoint;
  return std::sqrt(Dot(d, d));
}

void GuidanceStep(Game& game) {
  Guidance& guidance = game.guidance_;
  bool just_stopped = false;
  if (guidance.stop_pending_ && !guidance.stop_voice_.IsPlaying()) {
    guidance.stop_pending_ = false;
    just_stopped = true;
  }
  // Comes before the IsRadioQuiet tests below, so the step that finds the direction ended has
  // already started the distance when they ask.
  if (guidance.distance_due_ && !guidance.direction_voice_.IsPlaying()) {
    guidance.distance_voice_.Play(1.0f);
    guidance.distance_due_ = false;
  }
  guidance.timer_ -= game.dt_;
  const Cell player = PlayerCell(game);
  const Cell candidate = ChooseWaypoint(WorkingField(game), player, game.player_.orientation);

  if (IsRadioQuiet(game)) {
    const float d_column = kUnitsPerCell * (static_cast<float>(candidate.column) - guidance.waypoint_.column);
    const float d_row = kUnitsPerCell * (static_cast<float>(candidate.row) - guidance.waypoint_.row);
    const float d_squared = d_column * d_column + d_row * d_row;
    const float threshold = guidance.change_threshold_;
    // A new waypoint needs both a large enough move and a timer that has run out; a stop call that
    // has just ended waives both. A candidate 40 columns away is 40 * 0.05 = 2 units off, so
    // d_squared is 4 and passes a threshold of 1.5 (squared 2.25).
    if ((d_squared > threshold * threshold || just_stopped) && (guidance.timer_ <= 0 || just_stopped)) {
      guidance.waypoint_ = {static_cast<float>(candidate.column), static_cast<float>(candidate.row)};
      guidance.timer_ = guidance.repeat_interval_;
      AnnounceWaypoint(game);
    }
  }

  const float distance = DistanceToWaypoint(game);
  const GridVector direction = DirectionBetween(player, guidance.waypoint_);
  const GridVector announced = guidance.announced_direction_;
  // Only unit vectors pass the 0.5 tests. A dot product under 0.95 means more than about 18
  // degrees between the announced bearing and the present one.
  const bool off_bearing = LengthSquared(announced) > 0.5f && LengthSquared(direction) > 0.5f &&
                           announced.column * direction.column + announced.row * direction.row < 0.95f;
  if ((distance > guidance.last_distance_ || off_bearing) && IsRadioQuiet(game)) {
    guidance.stop_voice_ = RandomSound(game.assets_.stop_);
    guidance.stop_voice_.Play(1.0f);
    guidance.stop_pending_ = true;
  }
  guidance.last_distance_ = distance;
}

void AnnounceWaypoint(Game& game) {
  Guidance& guidance = game.guidance_;
  guidance.distance_due_ = true;
  const Cell player = PlayerCell(game);
  const Vec3 reference = Facing(game.player_.orientation) * game.move_sign_;
  const float to_column = guidance.waypoint_.column - static_cast<float>(player.column);
  const float to_row = guidance.waypoint_.row - static_cast<float>(player.row);
  float best = -FLT_MAX;
  int index = 0;
  for (int i = 0; i < kClockDirections; ++i) {
    const float angle = -30.0f * static_cast<float>(i) * std::numbers::pi_v<float> / 180.0f;
    const Vec3 v = velkor::Rotate(YawQuat(angle), reference);
    const float d = v.x * to_column + -v.z * to_row;
    // The largest d marks the hour closest to the waypoint. An hour whose first cell's length of
    // way is blocked doesn't count; with all twelve blocked, index stays 0, straight along the
    // reference.
    if (d > best && IsWalkable(game.level_, game.player_.position, v * kUnitsPerCell)) {
      best = d;
      index = i;
    }
  }
  guidance.announced_direction_ = DirectionBetween(player, guidance.waypoint_);
  const SoundBank& directions = game.assets_.direction_;
  guidance.direction_voice_ = static_cast<size_t>(index) < directions.size() ? directions[index] : velkor::Sound();

  const SoundBank& distances = game.assets_.distance_;
  // Rounds to the nearest whole unit (7.6 + 0.5 = 8.1 gives 8) and keeps it within 1 to 30. A
  // number without a recording moves up to the next that has one; if 30 has none either, the voice
  // stays empty.
  int n = TruncateToInt(DistanceToWaypoint(game) + 0.5f);
  if (n < 1) n = 1;
  if (n > kLongestDistanceVoice) n = kLongestDistanceVoice;
  auto missing = [&](int i) { return static_cast<size_t>(i) >= distances.size() || distances[i].IsEmpty(); };
  while (n < kLongestDistanceVoice && missing(n)) ++n;
  guidance.distance_voice_ = missing(n) ? velkor::Sound() : distances[n];
  guidance.direction_voice_.Play(1.0f);
}

}  // namespace nevrin
