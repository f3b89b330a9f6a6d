// The navigation field and the waypoint choice as written down: doubles,
// bounds checks on every read, a queue of cells, nothing clever. The game's
// versions must give exactly the same results; the tests compare them and the
// benchmarks time the game's against these.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "game/level.h"
#include "game/navigation.h"

namespace nevrin::testing {

// Spreads step counts outwards from the target. Each queued cell sends out 48 rays, 7.5 degrees
// apart; the far end of a ray joins the queue if it had no value yet, and the cells on the way
// keep the lowest count seen.
inline NavigationField ReferenceField(const Level& level, Cell target) {
  NavigationField field;
  field.width_ = level.width_;
  field.height_ = level.height_;
  field.values_.resize(level.floor_.size());
  for (size_t i = 0; i < level.floor_.size(); ++i) field.values_[i] = level.floor_[i] ? kUnreached : kWallValue;
  // With a target off the map there is nothing to spread, so floor stays kUnreached and walls stay
  // kWallValue.
  if (!field.Contains(target.column, target.row)) return field;
  auto at = [&](int32_t c, int32_t r) -> double& { return field.values_[static_cast<size_t>(r) * level.width_ + c]; };
  at(target.column, target.row) = 0;
  std::vector<Cell> queue{target};
  for (size_t next = 0; next < queue.size(); ++next) {
    // Taken by value, since push_back below can move the queue's storage.
    const Cell origin = queue[next];
    const double o = at(origin.column, origin.row);
    for (int i = 0; i < 48; ++i) {
      const Vec3 d = velkor::Rotate(YawQuat(static_cast<float>(i) * 2.0f * 3.14159265358979f / 48), {0, 0, 1});
      float pc = static_cast<float>(origin.column), pr = static_cast<float>(origin.row);
      int valid = 0;
      bool invalid = false;
      while (valid < 24) {
        pc += d.x;
        pr += d.z;
        const int32_t c = static_cast<int32_t>(pc), r = static_cast<int32_t>(pr);
        if (!field.Contains(c, r) || at(c, r) < 0) {
          invalid = true;
          break;
        }
        ++valid;
      }
      // The last point tried is dropped, which leaves the ray at step n. A wall at step 6 gives n
      // = 5; 24 free steps give n = 23.
      pc -= d.x;
      pr -= d.z;
      const int n = invalid ? valid : 23;
      if (n == 0) continue;
      int32_t c = static_cast<int32_t>(pc), r = static_cast<int32_t>(pr);
      if (field.Contains(c, r) && at(c, r) == kUnreached) {
        at(c, r) = o + n;
        queue.push_back({c, r});
      }
      // With o = 23 and n = 5 the end cell gets 28, and steps 4 to 1 offer 27 to 24.
      for (int s = n - 1; s >= 1; --s) {
        pc -= d.x;
        pr -= d.z;
        c = static_cast<int32_t>(pc);
        r = static_cast<int32_t>(pr);
        if (field.Contains(c, r)) at(c, r) = std::min(at(c, r), o + s);
      }
    }
  }
  return field;
}

inline Cell ReferenceWaypoint(const NavigationField& field, Cell player, Quat orientation) {
  const Vec3 facing = Facing(orientation);
  auto search_value = [&](int32_t c, int32_t r) -> float {
    if (!field.Contains(c, r) || field.At(c, r) < 0) return FLT_MAX;
    return static_cast<float>(field.At(c, r));
  };
  const float s = search_value(player.column, player.row);
  float best = s;
  Cell result = player;
  for (int i = 0; i < 360; ++i) {
    const Vec3 v = velkor::Rotate(YawQuat(static_cast<float>(i) * 3.14159265358979f / 180.0f), facing);
    float h = s;
    Cell candidate = player;
    float pc = static_cast<float>(player.column), pr = static_cast<float>(player.row);
    for (int k = 1; k <= 1999; ++k) {
      pc += v.x;
      pr += -v.z;
      const int32_t c = static_cast<int32_t>(pc), r = static_cast<int32_t>(pr);
      // A wall ends the ray, but a point off the map just costs FLT_MAX and the ray goes on.
      if (field.Contains(c, r) && field.At(c, r) < 0) break;
      const double cost = static_cast<double>(search_value(c, r)) + 0.25 * k;
      if (cost < h) {
        // The cost is rounded to float here and the next comparison uses the rounded value, so
        // where the rounding happens can decide a near tie.
        h = static_cast<float>(cost);
        candidate = {c, r};
      }
    }
    if (h < best) {
      best = h;
      result = candidate;
    }
  }
  return result;
}

}  // namespace nevrin::testing
