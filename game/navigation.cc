#include "game/navigation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace nevrin {
namespace {

constexpr int kWaypointDirections = 360;
constexpr int kWaypointSteps = 1999;
constexpr double kStepCost = 0.25;

struct GridPoint {
  float column;
  float row;
};

// Truncation toward zero, as the march needs: -0.5 lies in column 0.
inline int32_t Trunc(float value) { return static_cast<int32_t>(value); }

}  // namespace

Cell ChooseWaypoint(const NavigationField& field, Cell player, Quat orientation) {
  const Vec3 facing = Facing(orientation);
  std::vector<GridPoint> steps(kWaypointDirections);
  for (int i = 0; i < kWaypointDirections; ++i) {
    const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 180.0f;
    const Vec3 v = velkor::Rotate(YawQuat(angle), facing);
    steps[i] = {v.x, -v.z};
  }

  auto search_value = [&](int32_t column, int32_t row) -> float {
    if (!field.Contains(column, row)) return FLT_MAX;
    const double value = field.At(column, row);
    return value >= 0 ? static_cast<float>(value) : FLT_MAX;
  };

  const int32_t width = field.width_;
  const int32_t height = field.height_;
  const float s = search_value(player.column, player.row);
  float best = s;
  Cell result = player;
  for (const GridPoint& step : steps) {
    float h = s;
    Cell candidate = player;
    GridPoint p{static_cast<float>(player.column), static_cast<float>(player.row)};
    for (int k = 1; k <= kWaypointSteps; ++k) {
      // Every later cost is at least 0.25 k: once that reaches the smaller of
      // h and best, nothing further on this line can change the result.
      if (kStepCost * k >= (h < best ? h : best)) break;
      p.column += step.column;
      p.row += step.row;
      const int32_t column = Trunc(p.column);
      const int32_t row = Trunc(p.row);
      const bool inside = column >= 0 && row >= 0 && column < width && row < height;
      if (!inside) {
        // Outside cells cost more than any float; a line that has left the
        // grid and moves on away from it never comes back.
        if ((column < 0 && step.column <= 0) || (column >= width && step.column >= 0) ||
            (row < 0 && step.row <= 0) || (row >= height && step.row >= 0)) {
          break;
        }
        continue;
      }
      const double value = field.At(column, row);
      if (value < 0) break;
      const double cost = static_cast<double>(static_cast<float>(value)) + kStepCost * k;
      if (cost < h) {
        h = static_cast<float>(cost);
        candidate = {column, row};
      }
    }
    if (h < best) {
      best = h;
      result = candidate;
    }
  }
  return result;
}

}  // namespace nevrin
