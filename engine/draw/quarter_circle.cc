/*
 * Tabulates a quarter circle in floating point once, on the first request, and hands every caller
 * the same constant table, so that sampling it needs only integers.
 */
#include "engine/draw/quarter_circle.h"

#include <cmath>

namespace velkor {
namespace {

QuarterCircleTable BuildQuarterCircle() {
  QuarterCircleTable table;
  table.last_index = 2047;
  // Half of last_index, rounded down: the offset for sampling mid-row.
  table.half_index = 1023;
  table.values.resize(2048);
  for (int i = 0; i < 2048; ++i) {
    const double t = static_cast<double>(i) / 2047.0;
    table.values[i] = static_cast<int32_t>(std::sqrt(1.0 - t * t) * 65536.0 + 0.5);
  }
  return table;
}

}  // namespace

const QuarterCircleTable& QuarterCircle() {
  static const QuarterCircleTable table = BuildQuarterCircle();
  return table;
}

}  // namespace velkor
