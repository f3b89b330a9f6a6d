// The quarter circle the filled ovals take their row widths from.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor {

// values[i] = round(sqrt(1 - t * t) * 65536) for t = i / last_index, from
// 65536 at i = 0 down to 0 at last_index.
struct QuarterCircleTable {
  std::vector<int32_t> values;
  int32_t last_index = 0;
  int32_t half_index = 0;
};

// The 2048-entry table, built on the first call (safe from any thread).
const QuarterCircleTable& QuarterCircle();

}  // namespace velkor
