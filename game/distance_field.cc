// BuildDistanceField. The rays are marched exactly as float steps from each
// queued cell, but most of the work is checking cells that already hold less
// than the ray would give them, so the build is arranged to make that check
// cheap:
// - a march's column depends only on the start column and the direction (and
//   likewise its row), so the whole-cell offsets of every step are worked out
//   once per start coordinate;
// - eight rays are checked side by side, reading only; the few that would
//   change a value or queue their end are then walked one after the other,
//   as written.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/core/simd.h"
#include "game/distance_field.h"

#if VELKOR_HAS_SSE2
#include <emmintrin.h>
#endif

namespace nevrin {
namespace {

constexpr int kDirections = 48;
constexpr int kValidSteps = 24;
constexpr int kLastStep = kValidSteps - 1;  // n of a march that ran its 24 steps
constexpr int kRayGroup = 8;
static_assert(kDirections % kRayGroup == 0);

// Whole-cell values: a wall (and the border around the grid) is -1, a floor
// cell never reached the largest int32. Every value the build writes is a
// whole number of cells, so nothing is lost against the doubles of the field.
constexpr int32_t kUnreachedCells = INT32_MAX;
constexpr int32_t kWallCells = -1;

// The waypoint search counts costs (value + 0.25 k for k < 2000) in whole
// quarters of a cell. They are exact, in an int32 and in the float that holds
// the best cost, while the value stays below 2^21 cells: any real level.
constexpr int32_t kLargestQuarterValue = 1 << 21;

// No step is longer than one cell, so no step of a march lies further than
// 25 cells from its start: a border that wide lets marches look past the grid
// without bounds checks.
constexpr int32_t kBorder = kValidSteps + 2;

// Truncation toward zero, as the march needs: -0.5 lies in column 0.
inline int32_t Trunc(float value) { return static_cast<int32_t>(value); }

// One axis of the marches from every start coordinate. Coordinates whose
// marches agree step for step share one pattern (most do: float stepping
// repeats itself inside a power-of-two range).
struct AxisMarches {
  static constexpr size_t kPatternOffsets = kValidSteps * kDirections;
  std::vector<uint32_t> pattern_of;  // per start coordinate
  // Per pattern, [step k - 1][direction]: the cell of step k minus the start,
  // times the index distance of one cell along this axis.
  std::vector<int32_t> offsets;
  // Per pattern and direction: the largest m such that stepping back from
  // step m lands exactly on steps m - 1, ..., 1 again.
  std::vector<uint8_t> retraced;
  // Per pattern: bit i set when direction i does not retrace all 24 steps.
  std::vector<uint64_t> not_retracing;

  const int32_t* Offsets(int32_t start) const { return offsets.data() + pattern_of[start] * kPatternOffsets; }
  const uint8_t* Retraced(int32_t start) const { return retraced.data() + pattern_of[start] * kDirections; }
  uint64_t NotRetracing(int32_t start) const { return not_retracing[pattern_of[start]]; }
};

AxisMarches BuildAxisMarches(int32_t size, const std::array<float, kDirections>& step, int32_t cell_index_distance) {
  constexpr size_t kPatternOffsets = AxisMarches::kPatternOffsets;
  AxisMarches axis;
  axis.pattern_of.resize(static_cast<size_t>(size));
  std::array<int32_t, kPatternOffsets> offsets;
  std::array<uint8_t, kDirections> retraced;
  uint32_t patterns = 0;
  for (int32_t start = 0; start < size; ++start) {
    uint64_t not_retracing = 0;
    for (int i = 0; i < kDirections; ++i) {
      float position[kValidSteps + 1];
      position[0] = static_cast<float>(start);
      for (int k = 1; k <= kValidSteps; ++k) {
        position[k] = position[k - 1] + step[i];
        offsets[static_cast<size_t>(k - 1) * kDirections + i] = (Trunc(position[k]) - start) * cell_index_distance;
      }
      int m = 1;
      while (m < kValidSteps && position[m + 1] - step[i] == position[m]) ++m;
      retraced[i] = static_cast<uint8_t>(m);
      if (m < kValidSteps) not_retracing |= uint64_t{1} << i;
    }
    const bool same_as_last = patterns > 0 &&
                              std::equal(offsets.begin(), offsets.end(), axis.offsets.end() - kPatternOffsets) &&
                              std::equal(retraced.begin(), retraced.end(), axis.retraced.end() - kDirections);
    if (!same_as_last) {
      axis.offsets.insert(axis.offsets.end(), offsets.begin(), offsets.end());
      axis.retraced.insert(axis.retraced.end(), retraced.begin(), retraced.end());
      axis.not_retracing.push_back(not_retracing);
      ++patterns;
    }
    axis.pattern_of[static_cast<size_t>(start)] = patterns - 1;
  }
  return axis;
}

// Which of the eight rays i..i+7 from a cell of value o would change
// anything, one bit per ray: a cell among steps 1..n holding more than
// o + step (this covers an unreached end). A ray stops counting at its first
// invalid step; step 24 never matters, since n is 23 whether it is valid or
// not. Reads only. Values only ever fall, so a ray found idle here stays idle
// while the rays before it change the field.
uint32_t RaysThatChangePlain(const int32_t* here, const int32_t* offsets, int i, int32_t o) {
  uint32_t alive = (1u << kRayGroup) - 1;
  uint32_t changes = 0;
  for (int k = 1; k <= kLastStep && alive; ++k) {
    const int32_t* offset = offsets + static_cast<size_t>(k - 1) * kDirections + i;
    for (int lane = 0; lane < kRayGroup; ++lane) {
      const int32_t value = here[offset[lane]];
      if (value < 0) alive &= ~(1u << lane);
      if (value > o + k) changes |= alive & (1u << lane);
    }
  }
  return changes;
}

// The same, the eight rays side by side in SSE2: 1.6 to 2 times the plain
// version on the real level (BM_BuildDistanceField).
#if VELKOR_HAS_SSE2
uint32_t RaysThatChangeSse2(const int32_t* here, const int32_t* offsets, int i, int32_t o) {
  const __m128i minus_one = _mm_set1_epi32(-1);
  const __m128i one = _mm_set1_epi32(1);
  __m128i alive_low = minus_one, alive_high = minus_one;
  __m128i changes_low = _mm_setzero_si128(), changes_high = _mm_setzero_si128();
  __m128i limit = _mm_set1_epi32(o);
  for (int k = 1; k <= kLastStep; ++k) {
    const int32_t* offset = offsets + static_cast<size_t>(k - 1) * kDirections + i;
    const __m128i low = _mm_setr_epi32(here[offset[0]], here[offset[1]], here[offset[2]], here[offset[3]]);
    const __m128i high = _mm_setr_epi32(here[offset[4]], here[offset[5]], here[offset[6]], here[offset[7]]);
    limit = _mm_add_epi32(limit, one);
    alive_low = _mm_and_si128(alive_low, _mm_cmpgt_epi32(low, minus_one));
    alive_high = _mm_and_si128(alive_high, _mm_cmpgt_epi32(high, minus_one));
    changes_low = _mm_or_si128(changes_low, _mm_and_si128(alive_low, _mm_cmpgt_epi32(low, limit)));
    changes_high = _mm_or_si128(changes_high, _mm_and_si128(alive_high, _mm_cmpgt_epi32(high, limit)));
    if (_mm_movemask_epi8(_mm_or_si128(alive_low, alive_high)) == 0) break;
  }
  return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(changes_low))) |
         static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(changes_high))) << 4;
}
#endif

using RayCheck = uint32_t (*)(const int32_t* here, const int32_t* offsets, int i, int32_t o);

template <RayCheck kRaysThatChange>
NavigationField BuildField(const Level& level, Cell target) {
  NavigationField field;
  field.width_ = level.width_;
  field.height_ = level.height_;
  const size_t cells = level.floor_.size();
  field.values_.resize(cells);
  if (!field.Contains(target.column, target.row)) {
    for (size_t i = 0; i < cells; ++i) field.values_[i] = level.floor_[i] ? kUnreached : kWallValue;
    return field;
  }

  std::array<float, kDirections> column_step;
  std::array<float, kDirections> row_step;
  for (int i = 0; i < kDirections; ++i) {
    const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / kDirections;
    const Vec3 d = velkor::Rotate(YawQuat(angle), {0.0f, 0.0f, 1.0f});
    column_step[i] = d.x;
    row_step[i] = d.z;
  }

  const int32_t width = field.width_;
  const int32_t height = field.height_;
  const int32_t stride = width + 2 * kBorder;
  std::vector<int32_t> distance(static_cast<size_t>(stride) * (height + 2 * kBorder), kWallCells);
  // Index of (column, row) for cells up to kBorder outside the grid.
  auto index = [stride](int32_t column, int32_t row) {
    return static_cast<size_t>(row + kBorder) * stride + static_cast<size_t>(column + kBorder);
  };
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* floor = level.floor_.data() + static_cast<size_t>(row) * width;
    int32_t* out = distance.data() + index(0, row);
    for (int32_t column = 0; column < width; ++column) out[column] = floor[column] ? kUnreachedCells : kWallCells;
  }
  // The target starts the field whatever its pixel.
  distance[index(target.column, target.row)] = 0;

  const AxisMarches columns = BuildAxisMarches(width, column_step, 1);
  const AxisMarches rows = BuildAxisMarches(height, row_step, stride);

  // Each cell joins the queue at most once.
  std::vector<Cell> queue;
  queue.reserve(1024);
  queue.push_back(target);
  // Index offsets of every step of every march from the current origin,
  // [step k - 1][direction].
  std::array<int32_t, AxisMarches::kPatternOffsets> step_offsets;
  for (size_t head = 0; head < queue.size(); ++head) {
    const Cell origin = queue[head];
    int32_t* const here = distance.data() + index(origin.column, origin.row);
    const int32_t o = *here;
    const int32_t* column_offsets = columns.Offsets(origin.column);
    const int32_t* row_offsets = rows.Offsets(origin.row);
    const uint8_t* column_retraced = columns.Retraced(origin.column);
    const uint8_t* row_retraced = rows.Retraced(origin.row);
    const uint64_t not_retracing = columns.NotRetracing(origin.column) | rows.NotRetracing(origin.row);
    for (size_t j = 0; j < step_offsets.size(); ++j) step_offsets[j] = row_offsets[j] + column_offsets[j];
    auto offset_of = [&](int i, int k) { return step_offsets[static_cast<size_t>(k - 1) * kDirections + i]; };
    auto queue_step = [&](int i, int k) {
      const size_t j = static_cast<size_t>(k - 1) * kDirections + i;
      queue.push_back({origin.column + column_offsets[j], origin.row + row_offsets[j] / stride});
    };

    // One ray as written: march, step back, set the end, lower the cells on the way.
    auto walk_ray = [&](int i) {
      int valid = 0;
      while (valid < kValidSteps && here[offset_of(i, valid + 1)] >= 0) ++valid;
      // Steps taken (the last one invalid unless all 24 were valid) and n.
      const int taken = valid == kValidSteps ? kValidSteps : valid + 1;
      const int n = valid == kValidSteps ? kLastStep : valid;
      if (n == 0) return;
      if (taken <= std::min(column_retraced[i], row_retraced[i])) {
        // Stepping back lands on the march's own steps.
        int32_t& end = here[offset_of(i, n)];
        if (end == kUnreachedCells) {
          end = o + n;
          queue_step(i, n);
        }
        // Walls hold -1: never lowered.
        for (int s = n - 1; s >= 1; --s) {
          int32_t& value = here[offset_of(i, s)];
          value = std::min(value, o + s);
        }
        return;
      }
      // Rare: float steps back need not land where the march went.
      float column = static_cast<float>(origin.column);
      float row = static_cast<float>(origin.row);
      for (int k = 0; k < taken; ++k) {
        column += column_step[i];
        row += row_step[i];
      }
      column -= column_step[i];
      row -= row_step[i];
      int32_t& end = distance[index(Trunc(column), Trunc(row))];
      if (end == kUnreachedCells) {
        end = o + n;
        queue.push_back({Trunc(column), Trunc(row)});
      }
      for (int s = n - 1; s >= 1; --s) {
        column -= column_step[i];
        row -= row_step[i];
        int32_t& value = distance[index(Trunc(column), Trunc(row))];
        value = std::min(value, o + s);
      }
    };

    for (int i = 0; i < kDirections; i += kRayGroup) {
      // Where a step back may leave the march's cells, the check does not
      // cover the cells lowered: such rays are always walked.
      uint32_t walk = static_cast<uint32_t>(not_retracing >> i) & ((1u << kRayGroup) - 1);
      walk |= kRaysThatChange(here, step_offsets.data(), i, o);
      for (int lane = 0; walk; ++lane, walk >>= 1) {
        if (walk & 1) walk_ray(i + lane);
      }
    }
  }

  field.search_.assign(NavigationField::SearchSize(width, height), NavigationField::kSearchWall);
  bool whole_quarters = true;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t* in = distance.data() + index(0, row);
    double* out = field.values_.data() + static_cast<size_t>(row) * width;
    for (int32_t column = 0; column < width; ++column) {
      const int32_t value = in[column];
      out[column] = value == kUnreachedCells ? kUnreached : value < 0 ? kWallValue : static_cast<double>(value);
      int32_t& search = field.search_[field.SearchIndex(column, row)];
      if (value == kUnreachedCells) {
        search = NavigationField::kSearchUnreached;
      } else if (value >= 0) {
        search = 4 * value;
        whole_quarters = whole_quarters && value < kLargestQuarterValue;
      }
    }
  }
  if (!whole_quarters) field.search_.clear();
  return field;
}

}  // namespace

NavigationField BuildDistanceField(const Level& level, Cell target) {
#if VELKOR_HAS_SSE2
  return BuildField<RaysThatChangeSse2>(level, target);
#else
  return BuildField<RaysThatChangePlain>(level, target);
#endif
}

NavigationField BuildDistanceFieldPlain(const Level& level, Cell target) {
  return BuildField<RaysThatChangePlain>(level, target);
}

}  // namespace nevrin
