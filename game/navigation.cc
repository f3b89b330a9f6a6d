#include "game/navigation.h"

#include <algorithm>
#include <array>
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

// Costs straight from the field's doubles, as a float and a double like the
// search as written: for any field, also one made by hand.
struct ValueCosts {
  using Held = float;  // a line's h and the best so far
  const NavigationField& field;

  static Held Start(double player_value) { return player_value >= 0 ? static_cast<float>(player_value) : FLT_MAX; }
  // Every cost from step k on is at least this.
  static double StepFloor(int k) { return kStepCost * k; }
  // The cost of a cell inside the grid at step k; false for a wall.
  bool CostAt(int32_t column, int32_t row, int k, double* cost) const {
    const double value = field.At(column, row);
    if (value < 0) return false;
    *cost = static_cast<double>(static_cast<float>(value)) + kStepCost * k;
    return true;
  }
  static Held Hold(double cost) { return static_cast<float>(cost); }
};

// The same costs in whole quarters of a cell, from the field's search copy.
// Every value the build writes is a whole number of cells, so each cost
// value + 0.25 k, and the float the search as written holds it in, is a
// whole number of quarters: the integers compare exactly as those do. Floor
// never reached costs kSearchUnreached + k, which no reachable cell's cost
// reaches, as the largest float plus 0.25 k is never below a float.
struct QuarterCosts {
  using Held = int32_t;
  const NavigationField& field;

  static Held Start(double player_value) {
    return player_value >= 0 && player_value < kUnreached ? static_cast<int32_t>(player_value) * 4
                                                          : NavigationField::kSearchUnreached;
  }
  static int32_t StepFloor(int k) { return k; }
  bool CostAt(int32_t column, int32_t row, int k, int32_t* cost) const {
    const int32_t value = field.search_[field.SearchIndex(column, row)];
    if (value < 0) return false;
    *cost = value + k;
    return true;
  }
  static Held Hold(int32_t cost) { return cost; }
};

// The cheapest cell on the lines from `player` along `steps`, one line at a
// time: the search is bound by its steps, not by how many lines run at once.
// Once a line's step floor reaches its h or the best so far, the rest of the
// line cannot change the result: h only falls to a cost, and the best only
// changes when h is below it.
template <typename Costs>
Cell MarchLines(const Costs& costs, const std::array<GridPoint, kWaypointDirections>& steps, Cell player,
                double player_value) {
  const int32_t width = costs.field.width_;
  const int32_t height = costs.field.height_;
  using Held = typename Costs::Held;
  const Held start_cost = Costs::Start(player_value);
  Held best = start_cost;
  Cell result = player;
  const GridPoint start{static_cast<float>(player.column), static_cast<float>(player.row)};
  for (const GridPoint step : steps) {
    Held h = start_cost;
    Cell candidate = player;
    GridPoint p = start;
    for (int k = 1; k <= kWaypointSteps; ++k) {
      if (Costs::StepFloor(k) >= std::min(h, best)) break;
      p.column += step.column;
      p.row += step.row;
      const int32_t column = Trunc(p.column);
      const int32_t row = Trunc(p.row);
      if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(width) ||
          static_cast<uint32_t>(row) >= static_cast<uint32_t>(height)) {
        // Outside cells cost more than any float; a line that has left the
        // grid and moves on away from it never comes back.
        if ((column < 0 && step.column <= 0) || (column >= width && step.column >= 0) ||
            (row < 0 && step.row <= 0) || (row >= height && step.row >= 0)) {
          break;
        }
        continue;
      }
      decltype(Costs::StepFloor(k)) cost;
      if (!costs.CostAt(column, row, k, &cost)) break;  // a wall stops the line
      if (cost < h) {
        h = Costs::Hold(cost);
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

}  // namespace

Cell ChooseWaypoint(const NavigationField& field, Cell player, Quat orientation) {
  // The yaw of every whole degree; turning the facing by them is all that
  // depends on the call.
  static const std::array<Quat, kWaypointDirections> yaws = [] {
    std::array<Quat, kWaypointDirections> table;
    for (int i = 0; i < kWaypointDirections; ++i) {
      table[i] = YawQuat(static_cast<float>(i) * std::numbers::pi_v<float> / 180.0f);
    }
    return table;
  }();
  const Vec3 facing = Facing(orientation);
  std::array<GridPoint, kWaypointDirections> steps;
  for (int i = 0; i < kWaypointDirections; ++i) {
    const Vec3 v = velkor::Rotate(yaws[i], facing);
    steps[i] = {v.x, -v.z};
  }

  const double player_value =
      field.Contains(player.column, player.row) ? field.At(player.column, player.row) : kWallValue;
  if (field.search_.size() == NavigationField::SearchSize(field.width_, field.height_)) {
    return MarchLines(QuarterCosts{field}, steps, player, player_value);
  }
  return MarchLines(ValueCosts{field}, steps, player, player_value);
}

}  // namespace nevrin
