#include "game/navigation.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>

namespace nevrin {
namespace {

constexpr int kFieldDirections = 48;
constexpr int kRayValidSteps = 24;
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

NavigationField BuildDistanceField(const Level& level, Cell target) {
  NavigationField field;
  field.width_ = level.width_;
  field.height_ = level.height_;
  const size_t cells = level.floor_.size();
  field.values_.resize(cells);
  if (!field.Contains(target.column, target.row)) {
    for (size_t i = 0; i < cells; ++i) field.values_[i] = level.floor_[i] ? kUnreached : kWallValue;
    return field;
  }

  std::array<GridPoint, kFieldDirections> steps;
  for (int i = 0; i < kFieldDirections; ++i) {
    const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / kFieldDirections;
    const Vec3 d = velkor::Rotate(YawQuat(angle), {0.0f, 0.0f, 1.0f});
    steps[i] = {d.x, d.z};
  }

  // Every value the build writes is a whole number of cells, so it runs on
  // int32 and converts at the end. The grids carry a border of one wall cell:
  // a march leaves the grid by at most one cell before it stops, and stepping
  // back in floats lands next to where the march was, so no index needs a
  // bounds check. The march itself reads a byte mask of the valid cells
  // (floor, or the target whatever its pixel); walls never change, so the
  // mask stays exact while the distances fall.
  constexpr int32_t kUnreachedCells = INT32_MAX;
  constexpr int32_t kWallCells = -1;
  const int32_t width = field.width_;
  const int32_t height = field.height_;
  const int32_t stride = width + 2;
  const size_t padded_cells = static_cast<size_t>(stride) * (height + 2);
  std::vector<int32_t> distance(padded_cells, kWallCells);
  std::vector<uint8_t> valid_mask(padded_cells, 0);
  // Index of (column, row) for -1 <= column <= width, -1 <= row <= height.
  auto index = [stride](int32_t column, int32_t row) {
    return static_cast<size_t>(row + 1) * stride + static_cast<size_t>(column + 1);
  };
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* floor = level.floor_.data() + static_cast<size_t>(row) * width;
    const size_t base = index(0, row);
    for (int32_t column = 0; column < width; ++column) {
      if (!floor[column]) continue;
      distance[base + column] = kUnreachedCells;
      valid_mask[base + column] = 1;
    }
  }
  distance[index(target.column, target.row)] = 0;
  valid_mask[index(target.column, target.row)] = 1;

  std::deque<Cell> queue;
  queue.push_back(target);
  while (!queue.empty()) {
    const Cell origin = queue.front();
    queue.pop_front();
    const int32_t o = distance[index(origin.column, origin.row)];
    for (const GridPoint& step : steps) {
      GridPoint p{static_cast<float>(origin.column), static_cast<float>(origin.row)};
      int valid = 0;
      bool stopped_by_invalid = false;
      while (valid < kRayValidSteps) {
        p.column += step.column;
        p.row += step.row;
        if (!valid_mask[index(Trunc(p.column), Trunc(p.row))]) {
          stopped_by_invalid = true;
          break;
        }
        ++valid;
      }
      p.column -= step.column;
      p.row -= step.row;
      const int n = stopped_by_invalid ? valid : kRayValidSteps - 1;
      if (n == 0) continue;

      // The border and the walls hold -1: never reached, never lowered.
      int32_t& end = distance[index(Trunc(p.column), Trunc(p.row))];
      if (end == kUnreachedCells) {
        end = o + n;
        queue.push_back({Trunc(p.column), Trunc(p.row)});
      }
      for (int s = n - 1; s >= 1; --s) {
        p.column -= step.column;
        p.row -= step.row;
        int32_t& value = distance[index(Trunc(p.column), Trunc(p.row))];
        if (value >= 0 && o + s < value) value = o + s;
      }
    }
  }
  for (int32_t row = 0; row < height; ++row) {
    const size_t base = index(0, row);
    double* out = field.values_.data() + static_cast<size_t>(row) * width;
    for (int32_t column = 0; column < width; ++column) {
      const int32_t value = distance[base + column];
      out[column] = value == kUnreachedCells ? kUnreached : value < 0 ? kWallValue : static_cast<double>(value);
    }
  }
  return field;
}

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
