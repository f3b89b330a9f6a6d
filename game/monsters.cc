/*
 * Creates monsters, lets the shot kill them, moves the chasing ones and keeps them growling, all
 * on game.monsters_. Dead monsters stay in the list, marked, because the quest needs their
 * positions: Shoot turns state 1 into 2 at a kill, MonsterPass turns 2 into 3 once the player is
 * near a dead one, and from then on Shoot counts kills.
 */
#include "game/monsters.h"

#include <cmath>
#include <numbers>

#include "engine/core/random.h"

namespace nevrin {
namespace {

constexpr int kSpawnAttempts = 100;
constexpr int kSpawnDirections = 512;
constexpr int kClearRunSteps = 200;
constexpr int kFurtherRunSteps = 1200;
constexpr float kHalfCell = 0.5f;
constexpr float kShotVolume = 1.0f;
constexpr float kCasingVolume = 1.0f;
constexpr float kFirstDeathVolume = 5.0f;
constexpr float kSecondDeathVolume = 1.0f;
constexpr float kGrowlVolume = 2.0f;

// A point beyond the edge is judged by the edge cell; the field must not be empty, as clamping
// would still give cell 0.
bool IsReachablePoint(const NavigationField& field, GridVector point) {
  const Cell cell{ClampToGrid(TruncateToInt(point.column), field.width_),
                  ClampToGrid(TruncateToInt(point.row), field.height_)};
  return field.IsReachable(cell);
}

}  // namespace

void SpawnMonster(Game& game) {
  const NavigationField& field = WorkingField(game);
  if (field.width_ <= 0 || field.height_ <= 0) return;
  const Cell player = PlayerCell(game);
  const GridVector start{static_cast<float>(player.column), static_cast<float>(player.row)};
  for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
    const int64_t r = velkor::GetRandom(0, kSpawnDirections);
    const float angle = static_cast<float>(r) * 2.0f * std::numbers::pi_v<float> / kSpawnDirections;
    const Vec3 d = Facing(YawQuat(angle));
    // Half a cell per step, rows growing as z falls. The 200 points of the clear run reach 199 *
    // 0.5 = 99.5 cells, and the further run adds up to 600, so a monster starts about 5 to 35
    // units from the player. If no attempt finds a clear run, none is added.
    const GridVector step{d.x * kHalfCell, -d.z * kHalfCell};
    bool clear = true;
    GridVector point = start;
    for (int k = 0; k < kClearRunSteps; ++k) {
      point = {start.column + static_cast<float>(k) * step.column, start.row + static_cast<float>(k) * step.row};
      if (!IsReachablePoint(field, point)) {
        clear = false;
        break;
      }
    }
    if (!clear) continue;
    for (int k = 0; k < kFurtherRunSteps; ++k) {
      const GridVector next{point.column + step.column, point.row + step.row};
      if (!IsReachablePoint(field, next)) break;
      point = next;
    }
    AddMonster(game.monsters_, CellToWorld(point.column, point.row), true);
    return;
  }
}

void Shoot(Game& game) {
  const GameAssets& assets = game.assets_;
  RandomSound(assets.shot_).Play(kShotVolume);
  const velkor::Transform& player = game.player_;
  if (game.casing_bank_ != nullptr) {
    const Vec3 drop = player.position + velkor::Rotate(player.orientation, {0.0f, 0.0f, kCasingDropOffset});
    RandomSound(*game.casing_bank_).PlayAt(kCasingVolume, drop);
  }
  const Vec3 aim = Facing(player.orientation);
  for (Monster& monster : game.monsters_) {
    const Vec3 d = monster.position - player.position;
    const float radius_squared = monster.radius * monster.radius;
    bool hit = Dot(d, d) <= radius_squared;
    if (!hit) {
      // t is how far along the aim the monster lies and off its sideways distance from that line.
      // With radius 0.25, a monster 0.2 to the side is hit (0.04 <= 0.0625) and one 0.3 to the
      // side is not (0.09). A negative t lies behind the player, where only the overlap test above
      // can hit.
      const float t = Dot(d, aim);
      const Vec3 off = d - aim * t;
      hit = t >= 0 && Dot(off, off) <= radius_squared;
    }
    if (!hit || monster.dead) continue;
    RandomSound(assets.monster_death_).PlayAt(kFirstDeathVolume, monster.position);
    // MonsterVoices passes over the dead, so a growl still playing has to be stopped here.
    monster.voice.Stop();
    RandomSound(assets.monster_death_).PlayAt(kSecondDeathVolume, monster.position);
    monster.dead = true;
    // The kill that moves state 1 to 2 is not counted in kills_.
    if (game.state_ == 1) {
      if (assets.quest_.size() > 1) assets.quest_[1].Stop();
      game.state_ = 2;
      if (assets.quest_.size() > 2) assets.quest_[2].Play(1.0f);
    } else if (game.state_ == 3) {
      ++game.kills_;
      game.footstep_bank_ = &assets.wet_;
    }
  }
}

bool MonsterPass(Game& game) {
  const GameAssets& assets = game.assets_;
  const Vec3 player = game.player_.position;
  bool caught = false;
  for (Monster& monster : game.monsters_) {
    const Vec3 v = player - monster.position;
    const float distance_squared = Dot(v, v);
    if (monster.dead) {
      // Within two radii: for 0.25 that is 0.5 units, compared as squares (0.25). The state test
      // lets this happen once, however many dead monsters lie near.
      if (distance_squared <= 4 * monster.radius * monster.radius && game.state_ == 2) {
        if (assets.quest_.size() > 2) assets.quest_[2].Stop();
        game.state_ = 3;
        if (assets.quest_.size() > 3) assets.quest_[3].Play(1.0f);
        game.steps_countdown_ = 10;
        game.frozen_ = true;
      }
      continue;
    }
    if (std::sqrt(distance_squared) < kCatchDistance) caught = true;
    // Keeps the division by length below away from 0. The move scales v to this frame's step: a dt
    // of 0.02 gives 0.02 * 0.5 = 0.01 units.
    if (monster.chasing && distance_squared > 1e-9f) {
      const float length = std::sqrt(distance_squared);
      const float step = static_cast<float>(game.dt_) * kChaseSpeed;
      monster.position = monster.position + v * (step / length);
    }
  }
  return caught;
}

void MonsterVoices(Game& game) {
  for (Monster& monster : game.monsters_) {
    if (monster.dead) continue;
    if (monster.voice.IsPlaying()) {
      monster.voice.SetPosition(monster.position);
      continue;
    }
    // The delay runs down only while the monster is silent; from its default of 0 the first growl
    // comes at once.
    monster.voice_delay -= game.dt_;
    if (monster.voice_delay <= 0) {
      monster.voice = RandomSound(game.assets_.monster_);
      monster.voice.PlayAt(kGrowlVolume, monster.position);
    }
  }
}

}  // namespace nevrin
