#include "game/navigation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NEVRIN_WAYPOINT_SSE2 1
#endif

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

  const int32_t width = field.width_;
  const int32_t height = field.height_;
  const float s = field.Contains(player.column, player.row) && field.At(player.column, player.row) >= 0
                      ? static_cast<float>(field.At(player.column, player.row))
                      : FLT_MAX;
  float best = s;
  Cell result = player;
  // Lines are marched four at a time, side by side, so that their float
  // steps do not wait on each other. A line whose every later cost is at
  // least the smaller of its h and best (as it was when its four began)
  // cannot change the result: a later best is only smaller.
  constexpr int kLanes = 4;
  static_assert(kWaypointDirections % kLanes == 0);
#if NEVRIN_WAYPOINT_SSE2
  auto search = [&](auto read) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i columns = _mm_set1_epi32(width);
    const __m128i rows = _mm_set1_epi32(height);
    const __m128 no_step = _mm_setzero_ps();
    const __m128 start_column = _mm_set1_ps(static_cast<float>(player.column));
    const __m128 start_row = _mm_set1_ps(static_cast<float>(player.row));
    for (int first = 0; first < kWaypointDirections; first += kLanes) {
      const __m128 step_column = _mm_setr_ps(steps[first].column, steps[first + 1].column, steps[first + 2].column,
                                             steps[first + 3].column);
      const __m128 step_row =
          _mm_setr_ps(steps[first].row, steps[first + 1].row, steps[first + 2].row, steps[first + 3].row);
      // Outside the grid, a line moving on away from it never comes back.
      const __m128 leaves_left = _mm_cmple_ps(step_column, no_step);
      const __m128 leaves_right = _mm_cmpge_ps(step_column, no_step);
      const __m128 leaves_bottom = _mm_cmple_ps(step_row, no_step);
      const __m128 leaves_top = _mm_cmpge_ps(step_row, no_step);
      __m128 column_position = start_column;
      __m128 row_position = start_row;
      __m128 h = _mm_set1_ps(s);
      __m128i candidate_column = _mm_set1_epi32(player.column);
      __m128i candidate_row = _mm_set1_epi32(player.row);
      __m128 on = _mm_castsi128_ps(_mm_set1_epi32(-1));
      const __m128 best_before = _mm_set1_ps(best);
      for (int k = 1; k <= kWaypointSteps; ++k) {
        // Every later cost is at least 0.25 k (exact in a float).
        const __m128 step_cost = _mm_set1_ps(static_cast<float>(kStepCost * k));
        on = _mm_andnot_ps(_mm_cmpge_ps(step_cost, _mm_min_ps(h, best_before)), on);
        if (_mm_movemask_ps(on) == 0) break;
        column_position = _mm_add_ps(column_position, step_column);
        row_position = _mm_add_ps(row_position, step_row);
        const __m128i column = _mm_cvttps_epi32(column_position);
        const __m128i row = _mm_cvttps_epi32(row_position);
        const __m128i below_left = _mm_cmplt_epi32(column, zero);
        const __m128i beyond_right = _mm_cmpgt_epi32(columns, column) ;
        const __m128i below_bottom = _mm_cmplt_epi32(row, zero);
        const __m128i beyond_top = _mm_cmpgt_epi32(rows, row);
        // beyond_right / beyond_top hold "inside" along that axis.
        const __m128i inside =
            _mm_andnot_si128(_mm_or_si128(below_left, below_bottom), _mm_and_si128(beyond_right, beyond_top));
        const __m128 gone = _mm_or_ps(
            _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(below_left), leaves_left),
                      _mm_andnot_ps(_mm_castsi128_ps(beyond_right), leaves_right)),
            _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(below_bottom), leaves_bottom),
                      _mm_andnot_ps(_mm_castsi128_ps(beyond_top), leaves_top)));
        on = _mm_andnot_ps(gone, on);
        const __m128 read_here = _mm_and_ps(on, _mm_castsi128_ps(inside));
        const int lanes = _mm_movemask_ps(read_here);
        if (lanes == 0) continue;
        alignas(16) int32_t c[kLanes];
        alignas(16) int32_t r[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(c), column);
        _mm_store_si128(reinterpret_cast<__m128i*>(r), row);
        alignas(16) float v[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) v[lane] = (lanes >> lane) & 1 ? read(c[lane], r[lane]) : 0.0f;
        const __m128 value = _mm_load_ps(v);
        // A wall stops the line.
        const __m128 wall = _mm_and_ps(read_here, _mm_cmplt_ps(value, no_step));
        on = _mm_andnot_ps(wall, on);
        const __m128 counted = _mm_andnot_ps(wall, read_here);
        // cost = value + 0.25 k compared in double, then held as a float.
        const __m128d k_cost = _mm_set1_pd(kStepCost * k);
        const __m128d cost_low = _mm_add_pd(_mm_cvtps_pd(value), k_cost);
        const __m128d cost_high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(value, value)), k_cost);
        const __m128d cheaper_low = _mm_cmplt_pd(cost_low, _mm_cvtps_pd(h));
        const __m128d cheaper_high = _mm_cmplt_pd(cost_high, _mm_cvtps_pd(_mm_movehl_ps(h, h)));
        const __m128 cheaper = _mm_and_ps(
            counted, _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_shuffle_epi32(_mm_castpd_si128(cheaper_low), 0x08),
                                                         _mm_shuffle_epi32(_mm_castpd_si128(cheaper_high), 0x08))));
        if (_mm_movemask_ps(cheaper) == 0) continue;
        const __m128 cost = _mm_movelh_ps(_mm_cvtpd_ps(cost_low), _mm_cvtpd_ps(cost_high));
        h = _mm_or_ps(_mm_and_ps(cheaper, cost), _mm_andnot_ps(cheaper, h));
        const __m128i take = _mm_castps_si128(cheaper);
        candidate_column = _mm_or_si128(_mm_and_si128(take, column), _mm_andnot_si128(take, candidate_column));
        candidate_row = _mm_or_si128(_mm_and_si128(take, row), _mm_andnot_si128(take, candidate_row));
      }
      alignas(16) float line_h[kLanes];
      alignas(16) int32_t line_column[kLanes];
      alignas(16) int32_t line_row[kLanes];
      _mm_store_ps(line_h, h);
      _mm_store_si128(reinterpret_cast<__m128i*>(line_column), candidate_column);
      _mm_store_si128(reinterpret_cast<__m128i*>(line_row), candidate_row);
      for (int lane = 0; lane < kLanes; ++lane) {
        if (line_h[lane] < best) {
          best = line_h[lane];
          result = {line_column[lane], line_row[lane]};
        }
      }
    }
  };
#else
  auto search = [&](auto read) {
    for (int first = 0; first < kWaypointDirections; first += kLanes) {
      struct Line {
        GridPoint p;
        GridPoint step;
        float h;
        Cell candidate;
        bool on;
      };
      Line lines[kLanes];
      for (int lane = 0; lane < kLanes; ++lane) {
        lines[lane] = {{static_cast<float>(player.column), static_cast<float>(player.row)}, steps[first + lane], s, player,
                       true};
      }
      const float best_before = best;
      int on = kLanes;
      for (int k = 1; k <= kWaypointSteps && on > 0; ++k) {
        const double step_cost = kStepCost * k;
        for (Line& line : lines) {
          if (!line.on) continue;
          // Every later cost is at least 0.25 k.
          if (step_cost >= (line.h < best_before ? line.h : best_before)) {
            line.on = false;
            --on;
            continue;
          }
          line.p.column += line.step.column;
          line.p.row += line.step.row;
          const int32_t column = Trunc(line.p.column);
          const int32_t row = Trunc(line.p.row);
          if (column < 0 || row < 0 || column >= width || row >= height) {
            // Outside cells cost more than any float; a line that has left the
            // grid and moves on away from it never comes back.
            if ((column < 0 && line.step.column <= 0) || (column >= width && line.step.column >= 0) ||
                (row < 0 && line.step.row <= 0) || (row >= height && line.step.row >= 0)) {
              line.on = false;
              --on;
            }
            continue;
          }
          const float value = read(column, row);
          if (value < 0) {
            line.on = false;
            --on;
            continue;
          }
          const double cost = static_cast<double>(value) + step_cost;
          if (cost < line.h) {
            line.h = static_cast<float>(cost);
            line.candidate = {column, row};
          }
        }
      }
      for (const Line& line : lines) {
        if (line.h < best) {
          best = line.h;
          result = line.candidate;
        }
      }
    }
  };
#endif
  // A cell inside the grid: its value as a float, negative for a wall.
  if (field.search_.size() == NavigationField::SearchSize(width, height)) {
    search([&field](int32_t column, int32_t row) { return field.search_[field.SearchIndex(column, row)]; });
  } else {
    search([&field](int32_t column, int32_t row) {
      const double value = field.At(column, row);
      return value < 0 ? -1.0f : static_cast<float>(value);
    });
  }
  return result;
}

}  // namespace nevrin
