// The navigation field of a target: for every floor cell an approximate
// length in cells of the way to the target along straight floor runs, and the
// choice of the best visible waypoint from the player's cell.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "engine/core/math3d.h"
#include "game/level.h"

namespace nevrin {

inline constexpr double kWallValue = -100.0;
inline constexpr double kUnreached = FLT_MAX;

// W x H values, row-major (index row * W + column): kWallValue for walls,
// kUnreached for floor the build never reached, else the distance in cells.
struct NavigationField {
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<double> values_;
  // The same values as the waypoint search reads them: whole quarters of a
  // cell (4 x the value), kSearchWall for a wall, kSearchUnreached for floor
  // never reached, in blocks of 4 x 4 cells so that lines in every direction
  // read few cache lines. Filled by BuildDistanceField (distance_field.h), whose values are
  // whole cells and never change afterwards (empty if a value were too large
  // for exact quarters); empty for a field made by hand, which the search
  // then reads from values_.
  static constexpr int32_t kSearchWall = -1;
  static constexpr int32_t kSearchUnreached = 1 << 30;
  std::vector<int32_t> search_;

  static size_t SearchSize(int32_t width, int32_t height) {
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * 16;
  }
  size_t SearchIndex(int32_t column, int32_t row) const {
    return (static_cast<size_t>(row >> 2) * ((width_ + 3) / 4) + static_cast<size_t>(column >> 2)) * 16 +
           static_cast<size_t>((row & 3) * 4 + (column & 3));
  }

  double At(int32_t column, int32_t row) const { return values_[static_cast<size_t>(row) * width_ + column]; }
  bool Contains(int32_t column, int32_t row) const {
    return column >= 0 && row >= 0 && column < width_ && row < height_;
  }
  // Reachable: at least 0 and less than kUnreached.
  bool IsReachable(Cell cell) const {
    const double value = At(cell.column, cell.row);
    return value >= 0 && value < kUnreached;
  }
};

// The cheapest cell (field value + 0.25 per step of the line of sight) on 360
// lines from `player`, the first at the facing of `orientation`, turning left.
Cell ChooseWaypoint(const NavigationField& field, Cell player, Quat orientation);

}  // namespace nevrin
